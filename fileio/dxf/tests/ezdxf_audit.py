"""Reads each DXF file named on the command line with ezdxf and audits it.

Prints one line for every file that ezdxf refuses or whose audit finds errors (fixes are
allowed) and exits with 1 when there was one, else 0. The peer reader checks what the DXF
writer writes.
"""

import re
import sys

import ezdxf

# A name holding \U+XXXX, the form DXF files up to 2004 give a character outside their code page,
# which ezdxf takes for an invalid layer name.
ESCAPE = re.compile(r"\\U\+[0-9A-Fa-f]{4}")


def writers_error(entry):
    message = str(entry.message)
    return not (message.startswith("Invalid layer name") and ESCAPE.search(message))


def check(path):
    try:
        document = ezdxf.readfile(path)
    except Exception as error:  # a refused file, whatever ezdxf raised
        return "%s: refused: %s: %s" % (path, type(error).__name__, error)
    auditor = document.audit()
    errors = [entry for entry in auditor.errors if writers_error(entry)]
    if errors:
        messages = "; ".join(str(entry.message) for entry in errors[:3])
        return "%s: %d audit errors: %s" % (path, len(errors), messages)
    return None


def main(paths):
    failed = False
    for path in paths:
        finding = check(path)
        if finding:
            print(finding)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
