"""The small part of YAML that the winget manifests use, written and read
by the tree itself: mappings of scalars, nested mappings, lists of
mappings and lists of scalars, two spaces to a level, every string in
single quotes (so no value is taken for a number, a date or a flow)."""


def quoted(value):
    return "'" + str(value).replace("'", "''") + "'"


def dump(data, indent=0):
    lines = []
    pad = " " * indent
    for key, value in data.items():
        if isinstance(value, dict):
            lines.append(f"{pad}{key}:")
            lines += dump(value, indent + 2)
        elif isinstance(value, list):
            lines.append(f"{pad}{key}:")
            for item in value:
                if isinstance(item, dict):
                    first, *rest = dump(item, indent + 2)
                    lines.append(f"{pad}- {first.lstrip()}")
                    lines += rest
                else:
                    lines.append(f"{pad}- {quoted(item)}")
        else:
            lines.append(f"{pad}{key}: {quoted(value)}")
    return lines


class YamlError(Exception):
    pass


def scalar(text, number):
    text = text.strip()
    if len(text) >= 2 and text[0] == text[-1] == "'":
        return text[1:-1].replace("''", "'")
    if len(text) >= 2 and text[0] == text[-1] == '"':
        return text[1:-1]
    if not text or text[0] in "[{&*!|>%@`":
        raise YamlError(f"line {number}: not a plain value: {text!r}")
    return text


def load(text):
    """The document as dicts, lists and strings; refuses what it does not read."""
    lines = []
    for number, raw in enumerate(text.split("\n"), 1):
        if raw.strip() and not raw.lstrip().startswith("#"):
            if "\t" in raw:
                raise YamlError(f"line {number}: a tab")
            lines.append((len(raw) - len(raw.lstrip(" ")), raw.strip(), number))
    value, position = block(lines, 0, 0)
    if position != len(lines):
        raise YamlError(f"line {lines[position][2]}: not where its indentation puts it")
    return value


def block(lines, position, indent):
    if position < len(lines) and lines[position][1].startswith("- "):
        return sequence(lines, position, indent)
    return mapping(lines, position, indent)


def mapping(lines, position, indent, result=None):
    result = {} if result is None else result
    while position < len(lines) and lines[position][0] == indent and not lines[position][1].startswith("- "):
        _, text, number = lines[position]
        key, colon, rest = text.partition(":")
        if not colon or not key or (rest and not rest.startswith(" ")):
            raise YamlError(f"line {number}: not a key and value: {text!r}")
        if key in result:
            raise YamlError(f"line {number}: {key} given twice")
        position += 1
        if rest.strip():
            result[key] = scalar(rest, number)
        elif position < len(lines) and (lines[position][0] > indent or
                                        (lines[position][0] == indent and lines[position][1].startswith("- "))):
            result[key], position = block(lines, position, lines[position][0])
        else:
            result[key] = None
    return result, position


def sequence(lines, position, indent):
    result = []
    while position < len(lines) and lines[position][0] == indent and lines[position][1].startswith("- "):
        _, text, number = lines[position]
        item = text[2:]
        key, colon, rest = item.partition(":")
        if colon and (not rest or rest.startswith(" ")) and not item.startswith(("'", '"')):
            # A mapping whose first key shares the dash's line.
            lines[position] = (indent + 2, item, number)
            value, position = mapping(lines, position, indent + 2)
            result.append(value)
        else:
            result.append(scalar(item, number))
            position += 1
    return result, position
