# Run by Blender (blender --background --factory-startup --python THIS -- IN OUT REPORT):
# imports the hardpoints' glTF, makes one edit of each kind a user makes and
# exports glTF again. REPORT gets where Blender put the moved empty.
import numpy

# Debian 12's glTF add-on still calls numpy.bool, which its numpy dropped.
numpy.bool = bool

import json
import sys

import bpy
import mathutils

source, target, report = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=source)
objects = bpy.data.objects

moved = objects["GunLeft"]
moved.location += mathutils.Vector((0.5, -1.25, 0.75))
moved.rotation_mode = "XYZ"
moved.rotation_euler.z += 0.3

objects["Turret"].name = "TopTurret"

added = bpy.data.objects.new("Sensor", None)
bpy.context.scene.collection.objects.link(added)
added.parent = objects["ship.iff"]
added.location = (1.0, 2.0, 3.0)

removed = objects["Antenna"]
for child in list(removed.children):
    objects.remove(child, do_unlink=True)
objects.remove(removed, do_unlink=True)

bpy.context.view_layer.update()
hull = objects.get("hull")
with open(report, "w") as out:
    json.dump({
        "moved": [list(row) for row in moved.matrix_world],
        "hull": None if hull is None or hull.type != "MESH" else {
            "vertices": len(hull.data.vertices),
            "corners": [list(hull.matrix_world @ v.co) for v in hull.data.vertices],
        },
    }, out)

bpy.ops.export_scene.gltf(filepath=target, export_format="GLB", export_extras=True)
