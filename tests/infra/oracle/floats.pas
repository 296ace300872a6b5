{ Expected values for the format tests: fpc floats.pas && ./floats (Free Pascal, Delphi mode, Russian settings). Not run by CTest. }
{$mode delphi}{$codepage utf8}
uses SysUtils;
{$I fs.inc}
var FS: TFormatSettings; one, three, two: Double;
procedure F(const src: string; v: Double);
begin
  WriteLn('    {', src, ', "', FloatToStr(v, FS), '"},');
end;
begin
  InitFS(FS); one := 1; three := 3; two := 2;
  F('1.0 / 3.0', one/three); F('2.0 / 3.0', two/three); F('0.000012', 0.000012); F('0.000001', 0.000001); F('0.0000099', 0.0000099);
  F('-1e-5', -1e-5);
end.
