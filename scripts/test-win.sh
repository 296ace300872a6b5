#!/usr/bin/env bash
# The Windows test run: builds with scripts/build-win.sh, then runs every
# Windows test executable under wine in a fresh temporary wine prefix, reads the
# workbook a Windows test wrote back with the Linux readers, and compares the
# help of Ledgrix.exe with the Linux program's (when build/Ledgrix exists).
#
# The database tests do not run on Windows: no Windows Firebird server or
# client can be had here, so they stay in the Linux run (scripts/test.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ "${LGX_SKIP_BUILD:-}" = 1 ] || bash scripts/build-win.sh
out="$root/build-win"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

work="$(mktemp -d /tmp/lgx-wine.XXXXXX)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
ftp_pid=""
cleanup() {
  [ -n "$ftp_pid" ] && kill "$ftp_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true   # the server of this prefix only
  rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1 || true

failed=()
# A real FTP server for the WinINet client's tests: pyftpdlib on a free loopback
# port, stopped by its process id at the end.
mkdir -p "$work/ftproot"
ftp_port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -u lgxuser -P 'S3cr#t:pw' -d "$work/ftproot" -w \
  >"$work/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$ftp_port") 2>/dev/null && break; sleep 0.1; done
export LGX_FTP_PORT="$ftp_port"
export LGX_FTP_ROOT="$("$wine" winepath -w "$work/ftproot" 2>/dev/null | tr -d '\r')"

mkdir -p "$work/readback"
export LGX_READBACK_DIR="$("$wine" winepath -w "$work/readback" 2>/dev/null | tr -d '\r')"
for exe in "$out"/tests/test_*.exe; do
  name="$(basename "$exe" .exe)"
  echo "=== $name (wine)"
  rc=0
  (cd "$work" && "$wine" "$exe" --gtest_color=no >"$work/$name.log" 2>&1) || rc=$?
  tr -d '\r' <"$work/$name.log" | grep -E '^\[  (PASSED|FAILED|SKIPPED) |tests? ran' || true
  if [ $rc -ne 0 ]; then
    failed+=("$name")
    tr -d '\r' <"$work/$name.log" | grep -A12 -E 'Failure|FAILED  \]' | head -120
  fi
done

echo "=== the Windows workbook read by xlrd"
if [ -f "$work/readback/sample.xls" ]; then
  dump="$(/usr/bin/python3 tests/writers/xls/dump_xls.py "$work/readback/sample.xls")"
  for want in "sheet Выгрузка" "cell A1 text Номер fmt=General border=0,0,0,0" \
              "cell B2 number 12.5 fmt=0.00 border=1,1,1,1" "cell B3 number -1234567.891 fmt=0.00 border=1,1,1,1"; do
    grep -qxF "$want" <<<"$dump" || { echo "missing: $want"; failed+=("xls-readback"); }
  done
else
  echo "no workbook was written"; failed+=("xls-readback")
fi

echo "=== the Windows DBF tables read by dbfread"
if ! /usr/bin/python3 - "$work/readback" <<'PY'
import sys, dbfread
for name, enc in (("sample1251.dbf", "cp1251"), ("sample866.dbf", "cp866")):
    rows = [(r["NAME"], float(r["SUM"])) for r in dbfread.DBF(f"{sys.argv[1]}/{name}", encoding=enc)]
    assert rows == [("Аспирин", 5.0), ("Бинт ёж", -1234.5)], (name, rows)
    print(name, "ok")
PY
then failed+=("dbf-readback"); fi

echo "=== Ledgrix.exe /? against the Linux help"
linux="${LGX_LINUX_BUILD:-$root/build}/Ledgrix"
if [ -x "$linux" ]; then
  winexe="$("$wine" winepath -w "$out/Ledgrix" 2>/dev/null | tr -d '\r')"
  "$linux" /? </dev/null | sed "s|$linux|<EXE>|g" >"$work/help-linux.txt"
  (cd "$work" && "$wine" "$out/Ledgrix.exe" /? </dev/null) | sed 's/\r$//' |
    sed "s|$(printf '%s' "$winexe" | sed 's/[\\.]/\\&/g')|<EXE>|g" >"$work/help-win.txt"
  if cmp -s "$work/help-linux.txt" "$work/help-win.txt"; then
    echo "same text ($(wc -l <"$work/help-win.txt") lines; line ends CR LF on Windows)"
  else
    diff "$work/help-linux.txt" "$work/help-win.txt" || true; failed+=("help")
  fi
else
  echo "skipped: no Linux build at $linux (scripts/build.sh makes it)"
fi

echo "Note: database tests are not run under wine (no Windows Firebird here); they run on Linux."
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All Windows tests passed."
