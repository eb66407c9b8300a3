"""Walking the object trees of a built scene dictionary, for the modules that dress it."""


def walk(objects):
    """Every object of the trees, parents before children."""
    stack = list(reversed(objects))
    while stack:
        o = stack.pop()
        yield o
        stack.extend(reversed(o.get("children", [])))


def find_id(objects, oid):
    for o in walk(objects):
        if o.get("id") == oid:
            return o
    raise KeyError("no object with id '%s'" % oid)


def find_name(objects, name):
    for o in walk(objects):
        if o.get("name") == name:
            return o
    raise KeyError("no object named '%s'" % name)
