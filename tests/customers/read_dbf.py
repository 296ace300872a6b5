# Reads a DBF table with Debian's two readers (dbfread and dbf) and prints it
# once, after checking that both read the same values:
#   #version <byte as hex> <record count>
#   #fields NAME:T:len:dec NAME:T:len:dec ...
#   one line per record: NAME=value fields joined by \x1f
# Values: None for a blank number or date, '' for blank text, dates as YYYY-MM-DD, numbers as Python's
# shortest form (120 for 120.0), text without trailing blanks.
import datetime
import sys

import dbf
import dbfread

path, enc = sys.argv[1], sys.argv[2]


def fmt(v):
    if v is None:
        return 'None'
    if isinstance(v, bool):
        return str(v)
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.isoformat()[:10]
    if isinstance(v, float):
        return str(int(v)) if v.is_integer() else repr(v)
    if isinstance(v, str):
        return v.rstrip()
    return str(v)


t = dbfread.DBF(path, encoding=enc, char_decode_errors='strict')
rows = [[fmt(v) for v in r.values()] for r in t]

d = dbf.Table(path, codepage=enc)
d.open(dbf.READ_ONLY)
other = []
for r in d:
    other.append([fmt(r[f]) for f in d.field_names])
d.close()


def same(a, b):
    # The readers differ on blanks: dbfread gives '' for blank text where
    # python3-dbf gives None, and python3-dbf may give 0 for a blank number.
    blank = ('', 'None', '0')
    return a == b or (a in ('', 'None') and b in blank) or (b in ('', 'None') and a in blank)


if len(rows) != len(other) or any(not all(same(x, y) for x, y in zip(r, o)) for r, o in zip(rows, other)):
    print('#mismatch dbfread=%r dbf=%r' % (rows, other))
    sys.exit(3)

with open(path, 'rb') as f:
    version = f.read(1)[0]
print('#version %02x %d' % (version, len(rows)))
print('#fields ' + ' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
for r in rows:
    print('\x1f'.join('%s=%s' % (f.name, v) for f, v in zip(t.fields, r)))
