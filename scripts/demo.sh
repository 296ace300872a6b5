#!/usr/bin/env bash
# The main job on the demo data: installs what is missing, builds the program,
# generates the demo host database (embedded engine, no server), imports the demo
# TXT pattern with "-L" and exports March 2024 of the demo chain to a text file.
# Everything lands under build/demo/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo/app" "$demo/out" "$demo/data"
bash scripts/make-demo-db.sh "$demo/host.fdb" >/dev/null

# The program reads Ledgrix.ini and ZrvDB.ini beside its executable.
cp build/Ledgrix "$demo/app/Ledgrix"
cat > "$demo/app/ZrvDB.ini" <<INI
[Db]
Path=$demo/host.fdb
Server=embedded
INI
cat > "$demo/app/Ledgrix.ini" <<INI
[PARAMS]
USERNAME=EXS_USER
PASSWORD=demo
OUTDIR=$demo/out/
PATTERN=Бухгалтерия_TXT
TYPE_ID=3
TYPE_V1=01.03.2024
TYPE_V2=31.03.2024
[DEPS]
1
2
4
INI
export LEDGRIX_COMMON_DATA="$demo/data"

"$demo/app/Ledgrix" -L "$root/demo/patterns/Бухгалтерия_TXT.xml" </dev/null
"$demo/app/Ledgrix" </dev/null

log=$(ls "$demo"/data/ZRV/Ledgrix/Log/*.log)
echo "Log:    $log"
echo "Status: $demo/app/Ledgrix.ini, section [Результат]:"
sed -n '/^\[Результат\]/,$p' "$demo/app/Ledgrix.ini"
out=$(ls "$demo"/out/* 2>/dev/null || true)
if [ -z "$out" ]; then
  echo "No file was exported; the end of the log:"
  tail -n 30 "$log"
  exit 1
fi
echo "Exported file(s): $out"
for f in $out; do
  echo "--- first lines of $f (Windows-1251, shown as UTF-8):"
  head -n 15 "$f" | iconv -f cp1251 -t utf-8
done
