# Prints an .xls workbook as xlrd reads it, one line per fact, for the tests:
#   sheet <name>
#   dims <nrows> <ncols>
#   cell <A1> <text|number|date|blank|...> <value> fmt=<format> border=<l>,<r>,<t>,<b>
#   width <column> <width in 1/256 characters>
# With --dims only the sheet and dims lines.
import sys
import xlrd

TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def ref(r, c):
    letters = ""
    c += 1
    while c:
        c, m = divmod(c - 1, 26)
        letters = chr(65 + m) + letters
    return "%s%d" % (letters, r + 1)


def main(path, dims_only):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = sys.stdout
    for sh in book.sheets():
        out.write("sheet %s\n" % sh.name)
        out.write("dims %d %d\n" % (sh.nrows, sh.ncols))
        if dims_only:
            continue
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
                b = xf.border
                value = cell.value
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    value = repr(float(value))
                out.write("cell %s %s %s fmt=%s border=%d,%d,%d,%d\n" % (
                    ref(r, c), TYPES[cell.ctype], value, fmt,
                    b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style))
        for c in sorted(sh.colinfo_map):
            out.write("width %d %d\n" % (c, sh.colinfo_map[c].width))


if __name__ == "__main__":
    main(sys.argv[-1], "--dims" in sys.argv[1:-1])
