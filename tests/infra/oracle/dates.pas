{ Expected values for the format tests: fpc dates.pas && ./dates (Free Pascal, Delphi mode, Russian settings). Not run by CTest. }
{$mode delphi}{$codepage utf8}
uses SysUtils, DateUtils;
{$I fs.inc}
var FS: TFormatSettings;
procedure E(y,m,d: Word);
begin
  WriteLn('    {', y, ', ', m, ', ', d, ', ', Trunc(EncodeDate(y,m,d)), '},');
end;
procedure D(v: Double);
var y,m,dd,h,n,s,ms: Word;
begin
  DecodeDateTime(v, y,m,dd,h,n,s,ms);
  WriteLn('    {', FloatToStr(v), ', ', y, ', ', m, ', ', dd, ', ', h, ', ', n, ', ', s, ', ', ms, ', "', DateToStr(v, FS), '", "', DateTimeToStr(v, FS), '"},');
end;
begin
  InitFS(FS);
  E(1899,12,30); E(1899,12,29); E(1900,1,1); E(1900,3,1); E(2000,2,29); E(2023,1,31); E(1,1,1); E(9999,12,31); E(1600,3,1); E(2024,12,31);
  WriteLn;
  D(0); D(1); D(-1); D(-1.25); D(-0.25); D(45000.5); D(45000.999999); D(45000.9999999999); D(45321.123456789); D(2.5); D(-693593); D(2958465.999); D(36526.75);
end.
