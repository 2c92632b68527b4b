#!/usr/bin/env python3
"""Writes the stand-ins that let the program start without loading some shared libraries.

    delayed_libraries.py OUT.S OUT.list SONAME=PATH...

For every function a library exports, OUT.S defines a function of the same name that jumps
through a slot. Until the first call of any of them the slots lead to the loader
(Tessaly/DelayedLibraries.cpp), which opens the libraries in the order given,
fills every slot with the library's own function and goes on into it.

A library's meta-objects (`staticMetaObject`) are data the program reads in place, so
OUT.S defines them too, exported by OUT.list (a dynamic list for the linker): the library,
once open, binds its own uses of them to the program's, and the loader copies the
library's contents into them. Other data has no stand-in: a program that uses any still
needs the library at its start, which the build's check of the program refuses.

OUT.list exports the stand-ins as well, so every call into the library from outside it,
the program's or another library's, passes through one: whoever opens the library first
(a plugin that needs it, say), its code runs only after the loader has filled the
meta-objects.

The library knows its signals by their own addresses, where the pointers to them outside
it are the stand-ins': the loader puts a translation in front of each meta-object's lookup
of a signal.
"""
import os
import re
import subprocess
import sys


def exports(path):
    """(functions, meta-objects as (name, size)) that the library at `path` exports."""
    listing = subprocess.run([os.environ.get("NM", "nm"), "-D", "-S", "--defined-only", path], capture_output=True, text=True, check=True)
    functions, objects = set(), {}
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) == 4:
            _, size, kind, name = fields
        elif len(fields) == 3:
            size, (_, kind, name) = None, fields
        else:
            continue
        name = name.split("@")[0]
        if kind == "T":
            functions.add(name)
        elif kind in "DR" and name.endswith("16staticMetaObjectE") and size:
            objects[name] = int(size, 16)
    return sorted(functions), sorted(objects.items())


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, dynamic_list, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    functions, objects, sonames = [], [], []
    seen = set()
    for index, entry in enumerate(libraries):
        soname, path = entry.split("=", 1)
        sonames.append(soname)
        library_functions, library_objects = exports(path)
        functions += [(index, name) for name in library_functions if name not in seen]
        seen.update(library_functions)
        objects += [(index, name, size) for name, size in library_objects]
    # The loader's limits (DelayedLibraries.cpp).
    if len(sonames) > 8 or len(objects) > 64:
        sys.exit("delayed_libraries.py: more libraries (8) or meta-objects (64) than the loader takes")
    for _, name in functions:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", name):
            sys.exit(f"delayed_libraries.py: unexpected symbol name {name!r}")

    # The stand-ins are 8 bytes apart, in slot order from tessaly_delayed_stand_ins: the
    # loader tells a slot from a stand-in's address.
    s = ['/* Written by cmake/delayed_libraries.py. */', '\t.section .note.GNU-stack,"",@progbits',
         '\t.section .text.tessaly_delayed,"ax",@progbits', "\t.p2align 3", "\t.globl tessaly_delayed_stand_ins",
         "\t.hidden tessaly_delayed_stand_ins", "tessaly_delayed_stand_ins:"]
    for slot, (_, name) in enumerate(functions):
        s += [f"\t.globl {name}", f"\t.type {name},@function", f"{name}:",
              f"\tjmp *tessaly_delayed_slots+{8 * slot}(%rip)", "\t.p2align 3", f"\t.size {name},.-{name}"]
    for slot in range(len(functions)):
        s += [f".Lenter{slot}:", f"\tmovl ${slot}, %r11d", "\tjmp tessaly_delayed_enter"]
    # Keeps the arguments (and %rax, the vector count of a variadic call) over the loader's
    # call; 7 registers and the vectors leave the stack aligned for it.
    s += ["\t.p2align 4", "tessaly_delayed_enter:"]
    s += [f"\tpushq %{r}" for r in ("rdi", "rsi", "rdx", "rcx", "r8", "r9", "rax")]
    s += ["\tsubq $128, %rsp"] + [f"\tmovdqu %xmm{i}, {16 * i}(%rsp)" for i in range(8)]
    s += ["\tmovl %r11d, %edi", "\tcall tessalyDelayedResolve", "\tmovq %rax, %r11"]
    s += [f"\tmovdqu {16 * i}(%rsp), %xmm{i}" for i in range(8)] + ["\taddq $128, %rsp"]
    s += [f"\tpopq %{r}" for r in ("rax", "r9", "r8", "rcx", "rdx", "rsi", "rdi")]
    s += ["\tjmp *%r11", "\t.size tessaly_delayed_enter,.-tessaly_delayed_enter"]

    s += ["\t.data", "\t.p2align 3", "\t.globl tessaly_delayed_slots", "\t.hidden tessaly_delayed_slots",
          "tessaly_delayed_slots:"]
    s += [f"\t.quad .Lenter{slot}" for slot in range(len(functions))]
    for _, name, size in objects:
        s += [f"\t.globl {name}", f"\t.type {name},@object", f"\t.size {name},{size}", "\t.p2align 4",
              f"{name}:", f"\t.zero {size}"]

    s += ["\t.section .rodata.str1.1,\"aMS\",@progbits,1"]
    s += [f".Lname{i}:\n\t.asciz \"{name}\"" for i, (_, name) in enumerate(functions)]
    s += [f".Lobject{i}:\n\t.asciz \"{name}\"" for i, (_, name, _) in enumerate(objects)]
    s += [f".Llibrary{i}:\n\t.asciz \"{soname}\"" for i, soname in enumerate(sonames)]

    # The tables the loader reads (DelayedLibraries.cpp): names and libraries by slot, the
    # meta-objects with their sizes, the libraries' names.
    s += ["\t.section .data.rel.ro,\"aw\""]
    def table(label, rows):
        return ["\t.p2align 3", f"\t.globl {label}", f"\t.hidden {label}", f"{label}:"] + rows
    s += table("tessaly_delayed_functions",
               [f"\t.quad .Lname{i}\n\t.quad {library}" for i, (library, _) in enumerate(functions)])
    s += table("tessaly_delayed_objects",
               [f"\t.quad .Lobject{i}\n\t.quad {name}\n\t.quad {size}\n\t.quad {library}"
                for i, (library, name, size) in enumerate(objects)])
    s += table("tessaly_delayed_libraries", [f"\t.quad .Llibrary{i}" for i in range(len(sonames))] + ["\t.quad 0"])
    s += table("tessaly_delayed_counts", [f"\t.quad {len(functions)}", f"\t.quad {len(objects)}"])
    with open(out, "w") as f:
        f.write("\n".join(s) + "\n")
    with open(dynamic_list, "w") as f:
        names = [name for _, name, _ in objects] + [name for _, name in functions]
        f.write("{\n" + "".join(f"  {name};\n" for name in names) + "};\n")


main()
