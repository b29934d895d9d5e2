"""The census of proxies in DXF files: every ACAD_PROXY_OBJECT and ACAD_PROXY_ENTITY a file holds,
by the class it stands for (ezdxf reads the files, text or binary).

Prints one line for every file holding a proxy of a class that is not in KEPT_AS_PROXIES and exits
with 1 when there was one, else 0. KEPT_AS_PROXIES names each class a DXF file may hold as a proxy
with the reason; any other class has a DXF form of its own that the writer is to use.
"""

import sys

import ezdxf

# DXF record name of the class (group 1 of its CLASS record): reason.
KEPT_AS_PROXIES = {
    # Their DXF forms come with the objects' own classes (materials and visual styles; solids,
    # regions and surfaces), which the engine builds apart.
    "VISUALSTYLE": "the visual style class brings its DXF form",
    "MATERIAL": "the material class brings its DXF form",
    "3DSOLID": "the solid classes bring their DXF forms",
    "REGION": "the solid classes bring their DXF forms",
    "BODY": "the solid classes bring their DXF forms",
    "EXTRUDEDSURFACE": "the surface classes bring their DXF forms",
    "LOFTEDSURFACE": "the surface classes bring their DXF forms",
    "REVOLVEDSURFACE": "the surface classes bring their DXF forms",
    "SWEPTSURFACE": "the surface classes bring their DXF forms",
    "PLANESURFACE": "the surface classes bring their DXF forms",
    "NURBSURFACE": "the surface classes bring their DXF forms",
    # No record layout of these is known to the engine: their data stays as it was read.
    "ACDBDETAILVIEWSTYLE": "the engine has no record layout of detail view styles",
    "ACDBSECTIONVIEWSTYLE": "the engine has no record layout of section view styles",
    # Proxies of the files of another program (a release that could not hold the class): the
    # engine restores the proxies of its own saves only, the others keep the data they came with.
    "LIGHT": "a proxy of the source file",
    "SUN": "a proxy of the source file",
    "MLEADERSTYLE": "a proxy of the source file",
    "MULTILEADER": "a proxy of the source file",
    "SCALE": "a proxy of the source file",
    "DIMASSOC": "a proxy of the source file",
    "XRECORD": "a proxy of the source file",
    "ACAD_PROXY_OBJECT_WRAPPER": "a proxy of the source file",
    # R13 and R14 files wrap a proxy of a later release's data with its round-trip data.
    "ACAD_PROXY_ENTITY_WRAPPER": "a proxy of the source file, of a later release's data",
    "FIELDLIST": "a proxy of the source file",
}
# Prefixes of classes of other programs and of the engine's unknown classes, kept as proxies.
KEPT_PREFIXES = {
    "ACDBASSOC": "associative networks: no record layout known to the engine",
    "ACDBPERSSUBENTMANAGER": "associative networks: no record layout known to the engine",
    "ACSH_": "solid history: no record layout known to the engine",
    "ACAD_EVALUATION_GRAPH": "dynamic block graphs: no record layout known to the engine",
    "BLOCK": "dynamic block parameters: no record layout known to the engine",
    "AEC": "classes of another program",
    "CSAC": "classes of another program",
    "LAYOUTPRINTCONFIG": "a class of another program",
}


def kept(name):
    return name in KEPT_AS_PROXIES or any(name.startswith(prefix) for prefix in KEPT_PREFIXES)


def census_of(document):
    names = [entry.dxf.name for entry in document.classes.classes.values()]
    found = {}
    for entity in document.entitydb.values():
        kind = entity.dxftype()
        if kind == "ACAD_PROXY_ENTITY":
            number = entity.acdb_proxy_entity.get_first_value(91, 0)
        elif kind == "ACAD_PROXY_OBJECT":
            # R13 files mark the proxy's data "AcDbZombieObject".
            subclasses = [tags for tags in entity.xtags.subclasses
                          if tags[0].value in ("AcDbProxyObject", "AcDbZombieObject")]
            number = subclasses[0].get_first_value(91, 0) if subclasses else 0
        else:
            continue
        index = int(number) - 500
        name = names[index] if 0 <= index < len(names) else str(number)
        found[name] = found.get(name, 0) + 1
    return found


def finding(path, document):
    """The line naming the unexpected proxies of a document read from path, None when none."""
    found = census_of(document)
    unexpected = {name: count for name, count in found.items() if not kept(name)}
    if not unexpected:
        return None
    listed = ", ".join("%s %d" % item for item in sorted(unexpected.items()))
    return "%s: proxies of classes with a DXF form: %s" % (path, listed)


def main(paths):
    failed = False
    for path in paths:
        line = finding(path, ezdxf.readfile(path))
        if line:
            print(line)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
