# Reads an XML document export with Python's xml.etree and prints it for the
# tests, one line per item, fields separated by 0x1f:
#   R <root tag> <attribute=value>...        the root (namespace URI in braces)
#   D <tag=text>...                          a document's children but its lines
#   L <path=text>...                         one line; goods and unit children
#                                            as Номенклатура/..., .../ЕдиницаИзмерения/...
import sys
import xml.etree.ElementTree as ET

US = "\x1f"


def local(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def leaves(elem, prefix, out):
    for child in elem:
        path = prefix + local(child.tag)
        if len(child):
            leaves(child, path + "/", out)
        else:
            out.append(path + "=" + (child.text or ""))


root = ET.parse(sys.argv[1]).getroot()
print(US.join(["R", root.tag] + [k + "=" + v for k, v in root.attrib.items()]))
for doc in root:
    head = [local(c.tag) + "=" + (c.text or "") for c in doc if local(c.tag) != "СтрокаДокумента"]
    print(US.join(["D", local(doc.tag)] + head))
    for line in doc:
        if local(line.tag) == "СтрокаДокумента":
            out = []
            leaves(line, "", out)
            print(US.join(["L"] + out))
