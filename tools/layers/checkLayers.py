#!/usr/bin/env python3
"""Checks that the library's includes point down its layers, and that no installed header includes
one that is not installed.

The layers of source/, lowest first. A file may include files of its own layer and of the layers
below it; a header under an internal/ folder is not installed, so only files in source/ that are
themselves not installed, and code outside source/ that builds in this tree, may include it.
"""
import os
import re
import sys

LAYERS = [
    ("platform", "what the library expects of the platform layer and the object broker"),
    ("base", "tovaluExport.h and tovaluComponent.h: export macros and the component's name"),
    ("support", "building blocks that trace, assertions and status share"),
    ("status", "status values, descriptions and reportables"),
    ("config", "the configuration API: handles, the instance registry, the kernel tunnel, versions"),
    ("trace", "the trace, its destinations and the block tracer"),
    ("assert", "assertion configuration and contract evaluation"),
    ("control", "the control endpoint that configures a running process"),
    ("package", "module start and stop, the static objects in their order"),
    ("umbrella", "tovalu.h, which includes every public header"),
]
RANK = {name: index for index, (name, _) in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def layer_of(path):
    """path is relative to source/."""
    first = path.split("/", 1)[0]
    if "/" not in path:
        return "umbrella" if path == "tovalu.h" else "base"
    return first if first in RANK else None


def installed(path):
    parts = path.split("/")
    return path.endswith(".h") and "internal" not in parts and parts[0] != "package" and \
        "posix" not in parts and "windows" not in parts


def main(root):
    source = os.path.join(root, "source")
    problems = []
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, source).replace(os.sep, "/")
            layer = layer_of(path)
            if layer is None:
                problems.append(f"{path}: in no layer (the layers are {', '.join(RANK)})")
                continue
            with open(full, encoding="utf-8") as text:
                body = text.read()
            for included in INCLUDE.findall(body):
                target = os.path.normpath(os.path.join(folder, included))
                if not os.path.exists(target):
                    continue  # a generated header or one outside the library
                target = os.path.relpath(target, source).replace(os.sep, "/")
                if target.startswith(".."):
                    continue
                target_layer = layer_of(target)
                if target_layer is not None and RANK[target_layer] > RANK[layer]:
                    problems.append(f"{path} ({layer}) includes {target} ({target_layer}), a layer above it")
                if installed(path) and not installed(target):
                    problems.append(f"{path} is installed but includes {target}, which is not")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layer order")
        return 1
    print("includes point down the layers: " + " < ".join(RANK))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
