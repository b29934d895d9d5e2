"""Reads each DXF file named on the command line with ezdxf and audits it.

Prints one line for every file that ezdxf refuses or whose audit finds errors and exits with 1
when there was one, else 0. With --no-fixes a fix of the audit fails the file too, unless it is
one of ALLOWED_FIXES, each named with the reason the file is right to hold what ezdxf changes.
With --census the proxies of each file are counted too, before the audit (dxf_proxy_census.py),
so that a file is read once for both. With --serve the paths come from standard input instead, a
group a line (separated by tabs), and each group is answered with its findings and a line
"done N", N the number of findings: one process checks many groups. The peer reader checks what
the DXF writer writes.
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


# (pattern of the fix's message, reason).
ALLOWED_FIXES = [
    (r"Removed invalid DXF entity ACAD_PROXY_ENTITY\(#[0-9A-F]+\) from OBJECTS section\.?",
     "a proxy entity its program keeps in a dictionary (a plot configuration of an add-on) is "
     "written where that program keeps it"),
    (r"Deleted SEQEND\(#[0-9A-F]+\) entity with invalid owner handle #None\.?",
     "ezdxf's reading of R12 files makes these sequence ends itself: it fixes the R12 DXF files "
     "of the corpus that their own programs wrote the same way"),
]


def allowed(message):
    return any(re.fullmatch(pattern, message) for pattern, _ in ALLOWED_FIXES)


def audit(path, document, no_fixes):
    try:
        auditor = document.audit()
    except Exception as error:  # an audit that fails on the file
        return "%s: audit failed: %s: %s" % (path, type(error).__name__, error)
    errors = [entry for entry in auditor.errors if writers_error(entry)]
    if errors:
        messages = "; ".join(str(entry.message) for entry in errors[:3])
        return "%s: %d audit errors: %s" % (path, len(errors), messages)
    if no_fixes:
        fixes = [str(entry.message) for entry in auditor.fixes if not allowed(str(entry.message))]
        if fixes:
            return "%s: %d audit fixes: %s" % (path, len(fixes), "; ".join(fixes[:3]))
    return None


def check(path, no_fixes, census):
    """The findings of a file, one line each."""
    try:
        document = ezdxf.readfile(path)
    except Exception as error:  # a refused file, whatever ezdxf raised
        return ["%s: refused: %s: %s" % (path, type(error).__name__, error)]
    findings = []
    # The census looks at the file as read: the audit's fixes may remove proxies.
    if census:
        try:
            findings.append(census(path, document))
        except Exception as error:  # a census that fails on the file
            findings.append("%s: census failed: %s: %s" % (path, type(error).__name__, error))
    findings.append(audit(path, document, no_fixes))
    return [line for line in findings if line]


def serve(no_fixes, census):
    for line in sys.stdin:
        findings = [finding for path in line.rstrip("\n").split("\t") if path
                    for finding in check(path, no_fixes, census)]
        for finding in findings:
            print(finding)
        print("done %d" % len(findings), flush=True)
    return 0


def main(arguments):
    no_fixes = "--no-fixes" in arguments
    census = None
    if "--census" in arguments:
        # No compiled copy of the census module is left beside the sources.
        sys.dont_write_bytecode = True
        from dxf_proxy_census import finding as census
    if "--serve" in arguments:
        return serve(no_fixes, census)
    failed = False
    for path in (argument for argument in arguments if argument not in ("--no-fixes", "--census")):
        for line in check(path, no_fixes, census):
            print(line)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
