#!/usr/bin/env python3
"""Reads the DXF files that dxf_samples writes back with ezdxf, as another CAD program would: the
declared code page must decode the GBK names and texts, ezdxf's audit must find nothing wrong, and
the header's handle seed must lie above every handle of a file of more than 0xFFFF handles.

Usage: dxf_check.py <dxf_samples executable>
"""

import math
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf.audit import AuditError

LAYERS = [
    "交点线", "线元", "点位", "文字标注", "墩身", "桩点", "轴线", "路基线", "路面线", "高程", "边坡",
    "开挖轮廓线", "初支轮廓线", "二衬轮廓线", "特征点", "平面设计线", "道路边线", "构筑物", "控制点",
    "隧道实测线", "超欠挖", "实测横断面", "断面标注", "观测边长", "观测角度方向", "观测方位角", "承台角点",
    "基础", "竖曲线", "超高图", "计算结果",
]

failures = []


def check(what, ok):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def close(a, b, tolerance=1e-9):
    return math.isclose(a, b, rel_tol=0, abs_tol=tolerance)


# dxflib writes the objects of the OBJECTS section (dictionaries, layouts) without their owner
# handles; ezdxf's audit fills them in. Nothing else may need a fix.
OBJECTS = {"DICTIONARY", "ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "MLINESTYLE", "LAYOUT", "DICTIONARYVAR"}


def read(folder, name):
    doc = ezdxf.readfile(f"{folder}/{name}")
    auditor = doc.audit()
    problems = [e.message for e in auditor.errors] + [
        f.message for f in auditor.fixes
        if f.code != AuditError.INVALID_OWNER_HANDLE or f.message.split(" in ")[-1].split("(")[0] not in OBJECTS]
    check(f"{name}: audit finds nothing wrong {problems}", not problems)
    return doc


def check_empty(doc):
    # ezdxf adds the layer "Defpoints" where a file has none.
    names = [layer.dxf.name for layer in doc.layers if layer.dxf.name != "Defpoints"]
    check(f"empty.dxf: layer 0 and the 31 layers in order ({names})", names == ["0"] + LAYERS)
    check("empty.dxf: code page", doc.header["$DWGCODEPAGE"] == "ANSI_936")
    linetypes = {lt.dxf.name.upper(): lt for lt in doc.linetypes}
    check("empty.dxf: line types DASHED and DASHDOT", "DASHED" in linetypes and "DASHDOT" in linetypes)
    dashdot = linetypes.get("DASHDOT")
    pattern = {tag.code: tag.value for tag in dashdot.pattern_tags.tags} if dashdot is not None else {}
    check(f"empty.dxf: DASHDOT of 4 elements, 25.4 long {pattern}",
          pattern.get(73) == 4 and close(pattern.get(40, 0), 25.4))
    check("empty.dxf: style Standard", "Standard" in doc.styles)
    extmin, extmax = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    check(f"empty.dxf: extents of the plan ({extmin}, {extmax})",
          close(extmin[0], 100) and close(extmin[1], 200) and close(extmax[0], 300) and close(extmax[1], 400))
    check("empty.dxf: no entity", len(doc.modelspace()) == 0)


def check_entities(doc):
    entities = list(doc.modelspace())
    by_type = {}
    for e in entities:
        by_type.setdefault(e.dxftype(), []).append(e)
    check(f"entities.dxf: kinds {sorted((k, len(v)) for k, v in by_type.items())}",
          sorted((k, len(v)) for k, v in by_type.items())
          == [("ARC", 1), ("CIRCLE", 1), ("LINE", 2), ("LWPOLYLINE", 2), ("TEXT", 2)])

    red, outside = by_type["LINE"]
    check("red dash-dot line: colour 1, DASHDOT, layer 开挖轮廓线, scale 0.1",
          red.dxf.color == 1 and red.dxf.linetype == "DASHDOT" and red.dxf.layer == "开挖轮廓线"
          and close(red.dxf.ltscale, 0.1))
    check("red line: end points", tuple(red.dxf.start)[:2] == (0, 0) and tuple(red.dxf.end)[:2] == (10, 5))
    check("line on layer 99: layer 0", outside.dxf.layer == "0" and outside.dxf.color == 2)

    widths = [p.dxf.const_width for p in by_type["LWPOLYLINE"]]
    check(f"polyline widths {widths}", close(widths[0], 0.5) and close(widths[1], 0.02))
    first = by_type["LWPOLYLINE"][0]
    check("polyline: three vertices, open, continuous",
          [tuple(v)[:2] for v in first.get_points()] == [(0, 0), (10, 0), (20, 5)] and not first.closed
          and first.dxf.linetype.upper() == "CONTINUOUS")

    arc = by_type["ARC"][0]
    check(f"arc across 0: {arc.dxf.start_angle} to {arc.dxf.end_angle}",
          close(arc.dxf.start_angle, 350, 0.01) and close(arc.dxf.end_angle, 370, 0.01)
          and close(arc.dxf.radius, 3))

    latin, chinese = by_type["TEXT"]
    check(f"text: width factor {latin.dxf.width}, rotation {latin.dxf.rotation}, height {latin.dxf.height}",
          close(latin.dxf.width, 0.5) and close(latin.dxf.rotation, 90) and close(latin.dxf.height, 2)
          and latin.dxf.text == "K1+200" and latin.dxf.linetype == "DASHED" and latin.dxf.layer == "文字标注")
    check(f"Chinese text reads back: {chinese.dxf.text}", chinese.dxf.text == "开挖轮廓线 左侧 K1+200.000")

    circle = by_type["CIRCLE"][0]
    check("green circle: colour 3, layer 控制点",
          circle.dxf.color == 3 and circle.dxf.layer == "控制点" and close(circle.dxf.radius, 2.5))


def check_hostile(doc, text):
    check("hostile.dxf: no nan or inf", "nan" not in text.lower() and "inf" not in text.lower())
    entities = list(doc.modelspace())
    kinds = [e.dxftype() for e in entities]
    check(f"hostile.dxf: only the finite line and the long text ({kinds})", kinds == ["LINE", "TEXT"])
    if kinds == ["LINE", "TEXT"]:
        check("line on layer -1: layer 0", entities[0].dxf.layer == "0")
        check("long text: cut to 255 bytes", entities[1].dxf.text == "a" * 255)


def check_handle_seed(doc, text):
    lines = text.split("\n")
    pairs = [(code.strip(), value) for code, value in zip(lines[0::2], lines[1::2])]
    at = pairs.index(("9", "$HANDSEED")) + 1
    seed = pairs[at][1]
    handles = [int(value, 16) for i, (code, value) in enumerate(pairs) if code in ("5", "105") and i != at]
    check(f"many.dxf: handle seed {seed} above the largest handle {max(handles):X}",
          int(seed, 16) > max(handles) > 0xFFFF)
    check("many.dxf: every line read", len(doc.modelspace()) == 0x10000 + 500)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.argv[1], folder], check=True)
        check_empty(read(folder, "empty.dxf"))
        check_entities(read(folder, "entities.dxf"))
        # ezdxf's audit would take a colour number beyond 256 for a fault.
        with open(f"{folder}/grey.dxf", "rb") as f:
            entities = f.read().split(b"ENTITIES\n", 1)[1].split(b"ENDSEC\n", 1)[0]
        check("grey.dxf: the grey line written with colour 8421504",
              entities.startswith(b"  0\nLINE\n") and b"\n 62\n8421504\n" in entities)
        with open(f"{folder}/hostile.dxf", "rb") as f:
            hostile_text = f.read().decode("latin-1")
        check_hostile(read(folder, "hostile.dxf"), hostile_text)
        with open(f"{folder}/many.dxf", "rb") as f:
            many_text = f.read().decode("latin-1")
        check_handle_seed(read(folder, "many.dxf"), many_text)
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
