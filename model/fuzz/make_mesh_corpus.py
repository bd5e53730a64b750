#!/usr/bin/env python3
"""Writes mesh_import_fuzz's seed corpus: one small model in every format the
export reads, each as byte 0 (the extension index of kHints in
mesh_import_fuzz.cpp) followed by the file. Every file is made here: the
text formats literally, the binary ones with struct and zipfile."""
import base64
import io
import os
import struct
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-mesh")
HINTS = ["stl", "obj", "ply", "off", "3mf", "amf", "gltf", "glb", "dae", "3ds",
         "fbx", "ms3d", "x", "lwo", "ac", "ase", "nff", "smd", ""]

# A tetrahedron: four corners, four outward triangles.
CORNERS = [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0), (0.0, 5.0, 0.0), (0.0, 0.0, 6.0)]
TRIANGLES = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (0, 3, 2)]


def write(name, hint, data):
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes([HINTS.index(hint)]) + data)


def binary_stl():
    out = b"tetrahedron".ljust(80, b"\0") + struct.pack("<I", len(TRIANGLES))
    for t in TRIANGLES:
        out += struct.pack("<3f", 0, 0, 0)
        for i in t:
            out += struct.pack("<3f", *CORNERS[i])
        out += b"\0\0"
    return out


def obj():
    lines = ["# tetrahedron", "o tet"] + ["v %g %g %g" % c for c in CORNERS]
    lines += ["f %d %d %d" % (a + 1, b + 1, c + 1) for a, b, c in TRIANGLES]
    lines += ["f 1 2 3 4", "l 1 2", "p 3"]
    return "\n".join(lines) + "\n"


def ply_text():
    head = ("ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 4\nproperty list uchar int vertex_indices\nend_header\n")
    return head + "".join("%g %g %g\n" % c for c in CORNERS) + "".join("3 %d %d %d\n" % t for t in TRIANGLES)


def ply_binary():
    head = ("ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
            "property float z\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n").encode()
    body = b"".join(struct.pack("<3f", *c) for c in CORNERS)
    body += b"".join(struct.pack("<B3i", 3, *t) for t in TRIANGLES)
    return head + body


def off():
    return "OFF\n4 4 0\n" + "".join("%g %g %g\n" % c for c in CORNERS) + "".join(
        "3 %d %d %d\n" % t for t in TRIANGLES)


def model_3mf(unit, transform):
    vertices = "".join('<vertex x="%g" y="%g" z="%g"/>' % c for c in CORNERS)
    triangles = "".join('<triangle v1="%d" v2="%d" v3="%d"/>' % t for t in TRIANGLES)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<model unit="%s" '
            'xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>'
            '<object id="1" type="model"><mesh><vertices>%s</vertices><triangles>%s</triangles></mesh></object>'
            '<object id="2" type="model"><components><component objectid="1" transform="1 0 0 0 1 0 0 0 1 0 0 9"/>'
            '</components></object></resources><build><item objectid="1" transform="%s"/><item objectid="2"/>'
            '</build></model>' % (unit, vertices, triangles, transform))


def three_mf(unit, transform):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/'
                   '2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                   'package.relationships+xml"/><Default Extension="model" ContentType="application/vnd.ms-'
                   'package.3dmanufacturing-3dmodel+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Target="/3D/3dmodel.model" Id="rel0" '
                   'Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>')
        z.writestr("3D/3dmodel.model", model_3mf(unit, transform))
    return buffer.getvalue()


def amf():
    vertices = "".join("<vertex><coordinates><x>%g</x><y>%g</y><z>%g</z></coordinates></vertex>" % c
                       for c in CORNERS)
    triangles = "".join("<triangle><v1>%d</v1><v2>%d</v2><v3>%d</v3></triangle>" % t for t in TRIANGLES)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<amf unit="millimeter"><object id="0"><mesh><vertices>%s'
            '</vertices><volume>%s</volume></mesh></object></amf>\n' % (vertices, triangles))


def gltf_buffer():
    return b"".join(struct.pack("<3f", *c) for c in CORNERS) + b"".join(
        struct.pack("<3H", *t) for t in TRIANGLES)


def gltf_json(uri):
    return ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],'
            '"nodes":[{"mesh":0,"translation":[1,2,3]}],'
            '"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],'
            '"buffers":[{"byteLength":72%s}],'
            '"bufferViews":[{"buffer":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":24}],'
            '"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],'
            '"max":[4,5,6]},{"bufferView":1,"componentType":5123,"count":12,"type":"SCALAR"}]}'
            % (',"uri":"%s"' % uri if uri else ""))


def glb():
    json = gltf_json(None).encode()
    json += b" " * (-len(json) % 4)
    binary = gltf_buffer()
    total = 12 + 8 + len(json) + 8 + len(binary)
    return (b"glTF" + struct.pack("<II", 2, total) + struct.pack("<I", len(json)) + b"JSON" + json +
            struct.pack("<I", len(binary)) + b"BIN\0" + binary)


def collada():
    floats = " ".join("%g %g %g" % c for c in CORNERS)
    indices = " ".join("%d %d %d" % t for t in TRIANGLES)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema"'
            ' version="1.4.1"><asset><unit meter="0.001"/><up_axis>Z_UP</up_axis></asset><library_geometries>'
            '<geometry id="t"><mesh><source id="p"><float_array id="a" count="12">%s</float_array>'
            '<technique_common><accessor source="#a" count="4" stride="3"><param name="X" type="float"/>'
            '<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>'
            '<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="4">'
            '<input semantic="VERTEX" source="#v" offset="0"/><p>%s</p></triangles></mesh></geometry>'
            '</library_geometries><library_visual_scenes><visual_scene id="s"><node id="n">'
            '<matrix>1 0 0 5 0 1 0 0 0 0 1 0 0 0 0 1</matrix><instance_geometry url="#t"/></node></visual_scene>'
            '</library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>\n'
            % (floats, indices))


def chunk(ident, payload):
    return struct.pack("<HI", ident, 6 + len(payload)) + payload


def three_ds():
    points = struct.pack("<H", 4) + b"".join(struct.pack("<3f", *c) for c in CORNERS)
    faces = struct.pack("<H", 4) + b"".join(struct.pack("<4H", *t, 7) for t in TRIANGLES)
    mesh = chunk(0x4100, chunk(0x4110, points) + chunk(0x4120, faces))
    obj_ = chunk(0x4000, b"tet\0" + mesh)
    editor = chunk(0x3D3D, chunk(0x3D3E, struct.pack("<I", 3)) + obj_)
    return chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)) + editor)


def x_file():
    corners = ",\n".join("%g;%g;%g;" % c for c in CORNERS)
    faces = ",\n".join("3;%d,%d,%d;" % t for t in TRIANGLES)
    return ("xof 0303txt 0032\nFrame Tet {\nFrameTransformMatrix {\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,"
            "0.0,1.0,2.0,3.0,1.0;;\n}\nMesh {\n4;\n%s;\n4;\n%s;\n}\n}\n" % (corners, faces))


def ac3d():
    return ("AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nname \"tet\"\nloc 1 0 0\nnumvert 4\n" +
            "".join("%g %g %g\n" % c for c in CORNERS) + "numsurf 4\n" +
            "".join("SURF 0x10\nrefs 3\n%d 0 0\n%d 0 0\n%d 0 0\n" % t for t in TRIANGLES) + "kids 0\n")


def ms3d():
    out = b"MS3D000000" + struct.pack("<i", 4)
    out += struct.pack("<H", 4) + b"".join(struct.pack("<B3fbB", 0, *c, -1, 0) for c in CORNERS)
    out += struct.pack("<H", 4)
    for t in TRIANGLES:
        out += struct.pack("<H3H9f3f3fBB", 0, *t, *([0.0] * 15), 1, 0)
    out += struct.pack("<H", 1) + struct.pack("<B32sH", 0, b"tet", 4) + struct.pack("<4H", 0, 1, 2, 3) + b"\xff"
    out += struct.pack("<H", 0) + struct.pack("<ffi", 24.0, 0.0, 0) + struct.pack("<H", 0)
    return out


def main():
    os.makedirs(HERE, exist_ok=True)
    write("binary.stl", "stl", binary_stl())
    write("text.stl", "stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                             "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n")
    write("tet.obj", "obj", obj())
    write("obj-named.stl", "stl", obj())
    write("text.ply", "ply", ply_text())
    write("binary.ply", "ply", ply_binary())
    write("tet.off", "off", off())
    write("inch.3mf", "3mf", three_mf("inch", "2 0 0 0 1 0 0 0 1 10 0 0"))
    write("unnamed.3mf", "", three_mf("millimeter", "1 0 0 0 1 0 0 0 1 0 0 0"))
    write("tet.amf", "amf", amf())
    write("tet.gltf", "gltf", gltf_json("data:application/octet-stream;base64," +
                                        base64.b64encode(gltf_buffer()).decode()))
    write("tet.glb", "glb", glb())
    write("tet.dae", "dae", collada())
    write("tet.3ds", "3ds", three_ds())
    write("tet.x", "x", x_file())
    write("tet.ac", "ac", ac3d())
    write("tet.ms3d", "ms3d", ms3d())
    write("stl-named.obj", "obj", binary_stl())


if __name__ == "__main__":
    main()
