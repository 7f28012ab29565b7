"""Small helpers for writing scene files: objects, components, references, a repeatable scatter and a
JSON writer that keeps short lists and records on one line so the generated files stay readable."""

import json
import math


def obj(name=None, *, tag=None, layer=None, active=None, pos=None, rot=None, scale=None, comps=None,
        children=None, instance=None, set_=None):
    """One object record in the scene format; keys left as None are omitted."""
    o = {}
    if name is not None:
        o["name"] = name
    if instance is not None:
        o["instance"] = instance
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale) if isinstance(scale, (list, tuple)) else scale
    if set_:
        o["set"] = set_
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    c.update(fields)
    return c


def mesh(mesh_name, material, **extra):
    return comp("MeshRenderer", mesh=mesh_name, material=material, **extra)


def model(model_name, material=None, **extra):
    fields = {"model": model_name}
    if material:
        fields["material"] = material
    fields.update(extra)
    return comp("MeshRenderer", **fields)


def part(mesh_name, material=None, pos=None, rot=None, scale=None):
    """One primitive of a model."""
    p = {"mesh": mesh_name}
    if material:
        p["material"] = material
    if pos is not None:
        p["position"] = list(pos)
    if rot is not None:
        p["rotation"] = list(rot)
    if scale is not None:
        p["scale"] = list(scale)
    return p


def call(target, method, arg=None):
    """A named method call for buttons and start events. An int, float, bool or str argument picks its kind."""
    c = {"target": target, "method": method}
    if isinstance(arg, bool):
        c.update(argKind="Bool", boolArg=arg)
    elif isinstance(arg, int):
        c.update(argKind="Int", intArg=arg)
    elif isinstance(arg, float):
        c.update(argKind="Float", floatArg=arg)
    elif isinstance(arg, str):
        c.update(argKind="String", stringArg=arg)
    return c


class Scatter:
    """A small linear congruential generator: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self._state = seed & 0xFFFFFFFF

    def next(self):
        self._state = (self._state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self._state >> 8) / 16777216.0

    def between(self, lo, hi):
        return lo + (hi - lo) * self.next()

    def pick(self, items):
        return items[min(len(items) - 1, int(self.next() * len(items)))]


def _clean(value):
    """Rounds floats to millimetres (and degrees to thousandths) and writes whole floats as integers."""
    if isinstance(value, bool):
        return value
    if isinstance(value, float):
        if math.isnan(value) or math.isinf(value):
            raise ValueError("scene data holds a NaN or infinity")
        r = round(value, 3)
        if r == int(r):
            return int(r)
        return r
    if isinstance(value, dict):
        return {k: _clean(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_clean(v) for v in value]
    return value


def _compact(value):
    return json.dumps(value, separators=(", ", ": "), ensure_ascii=False)


def _write(value, indent, width, out, lead=0):
    text = _compact(value)
    if not isinstance(value, (dict, list)) or len(text) + indent + lead <= width:
        out.append(text)
        return
    pad = " " * (indent + 1)
    if isinstance(value, list):
        out.append("[\n")
        for i, item in enumerate(value):
            out.append(pad)
            _write(item, indent + 1, width, out)
            out.append(",\n" if i + 1 < len(value) else "\n")
        out.append(" " * indent + "]")
        return
    out.append("{\n")
    items = list(value.items())
    for i, (k, v) in enumerate(items):
        key = json.dumps(k, ensure_ascii=False) + ": "
        out.append(pad + key)
        _write(v, indent + 1, width, out, len(key))
        out.append(",\n" if i + 1 < len(items) else "\n")
    out.append(" " * indent + "}")


def dumps(value, width=110):
    """JSON with an indent of 1 per level; anything that fits in `width` columns stays on one line."""
    out = []
    _write(_clean(value), 0, width, out)
    out.append("\n")
    return "".join(out)
