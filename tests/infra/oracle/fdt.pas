{ Expected values for the format tests: fpc fdt.pas && ./fdt (Free Pascal, Delphi mode, Russian settings). Not run by CTest. }
{$mode delphi}{$codepage utf8}
uses SysUtils, DateUtils;
{$I fs.inc}
var FS: TFormatSettings; dt, dt2, dt0: TDateTime;
procedure F(const fmt: string; v: TDateTime; const src: string);
var s, e: string; i: Integer;
begin
  s := FormatDateTime(fmt, v, FS);
  e := '';
  for i := 1 to Length(fmt) do if fmt[i] = '"' then e := e + '\"' else e := e + fmt[i];
  WriteLn('    {"', e, '", ', src, ', "', s, '"},');
end;
begin
  InitFS(FS);
  dt := EncodeDateTime(2023, 3, 5, 14, 7, 9, 45);
  dt2 := EncodeDateTime(2024, 12, 31, 0, 0, 0, 0);
  dt0 := EncodeDateTime(2023, 3, 5, 9, 0, 0, 0);
  F('dd.mm.yyyy', dt, 'kDt'); F('d.m.yy', dt, 'kDt'); F('yyyymmdd', dt, 'kDt'); F('yyyymmddhhnnss', dt, 'kDt');
  F('dd/mm/yyyy', dt, 'kDt'); F('hh:nn:ss', dt, 'kDt'); F('h:n:s.z', dt, 'kDt'); F('hh:mm', dt, 'kDt'); F('hh:mm:ss.zzz', dt, 'kDt');
  F('ddd dddd', dt, 'kDt'); F('mmm mmmm', dt, 'kDt'); F('ddddd', dt, 'kDt'); F('dddddd', dt, 'kDt'); F('c', dt, 'kDt'); F('c', dt2, 'kMidnight');
  F('t', dt, 'kDt'); F('tt', dt, 'kDt'); F('hh:nn am/pm', dt, 'kDt'); F('h:nn a/p', dt, 'kDt'); F('h:nn AM/PM', dt0, 'kMorning'); F('hh ampm', dt, 'kDt');
  F('"Дата: "dd.mm.yyyy', dt, 'kDt'); F('''yyyy''yyyy', dt, 'kDt'); F('y', dt, 'kDt'); F('yyy', dt, 'kDt'); F('yyyyy', dt, 'kDt'); F('m', dt, 'kDt');
  F('mm-dd hh:mm', dt, 'kDt'); F('hh dd mm', dt, 'kDt'); F('zz', dt, 'kDt'); F('sss', dt, 'kDt'); F('hhh', dt, 'kDt'); F('dd.MM.YYYY', dt, 'kDt');
  F('xyz', dt, 'kDt'); F('dd.mm.yyyy', 0, 'kZero'); F('yyyymmdd', 0, 'kZero'); F('dd.mm.yyyy hh:nn', -1.25, 'kNegative');
  F('mmmm', dt2, 'kMidnight'); F('dddd', dt2, 'kMidnight'); F('h:mm:ss', dt, 'kDt'); F('Mm', dt, 'kDt'); F('h "ч" m "мин"', dt, 'kDt');
end.
