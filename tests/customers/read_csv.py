# Reads a semicolon-separated Windows-1251 file with Python's csv module and
# prints its rows, fields separated by 0x1f, after a first line
# "#lines <line feeds> <CR LF pairs>".
import csv
import sys

data = open(sys.argv[1], "rb").read()
print("#lines %d %d" % (data.count(b"\n"), data.count(b"\r\n")))
with open(sys.argv[1], encoding="cp1251", newline="") as f:
    for row in csv.reader(f, delimiter=";", quoting=csv.QUOTE_NONE):
        print("\x1f".join(row))
