# Reads an .xlsx workbook with openpyxl and prints what a test checks, one
# item per line, fields separated by the unit separator (0x1F):
#   sheets  <names of the sheets>...
#   dim     <first row> <first column> <last row> <last column>   (of the first sheet)
#   width   <column letter> <width>                                (columns with a width set)
#   cell    <A1 reference> <type> <value> <number format> <left> <top> <right> <bottom>
# type is "s" (text), "n" (number), "d" (date) or "e" (empty); a date value is
# written as yyyy-mm-dd, a number as Python prints it. Cells with neither a
# value nor a border are left out.
import datetime
import sys

import openpyxl

US = "\x1f"


def main(path):
    book = openpyxl.load_workbook(path)
    print(US.join(["sheets"] + book.sheetnames))
    ws = book.worksheets[0]
    print(US.join(["dim", str(ws.min_row), str(ws.min_column), str(ws.max_row), str(ws.max_column)]))
    for letter, dim in sorted(ws.column_dimensions.items()):
        if dim.customWidth and dim.width:
            print(US.join(["width", letter, "%.2f" % dim.width]))
    for row in ws.iter_rows():
        for c in row:
            b = c.border
            sides = [s.style or "" for s in (b.left, b.top, b.right, b.bottom)]
            v = c.value
            if v is None and not any(sides):
                continue
            if v is None:
                kind, text = "e", ""
            elif isinstance(v, datetime.datetime):
                kind, text = "d", v.strftime("%Y-%m-%d")
            elif isinstance(v, (int, float)):
                kind, text = "n", repr(v)
            else:
                kind, text = "s", str(v)
            print(US.join(["cell", c.coordinate, kind, text, c.number_format] + sides))


if __name__ == "__main__":
    main(sys.argv[1])
