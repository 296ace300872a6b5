#!/bin/bash
# Creates an empty host database at PATH with isql-fb (embedded engine) and applies the
# schema scripts in order; with --fixture also the hand-made fixture data.
#   hostdb/make-schema-db.sh PATH [--fixture]
set -euo pipefail
db=${1:?usage: make-schema-db.sh PATH [--fixture]}
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$db"
echo "CREATE DATABASE '$db' PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1251;" |
  isql-fb -user SYSDBA -q -b
gfix -user SYSDBA -write async "$db"
for f in "$here"/schema/*.sql; do
  isql-fb -user SYSDBA -q -b -ch UTF8 "$db" -i "$f"
done
if [ "${2:-}" = "--fixture" ]; then
  isql-fb -user SYSDBA -q -b -ch UTF8 "$db" -i "$here/fixture.sql"
fi
