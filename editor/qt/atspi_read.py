#!/usr/bin/python3
# Reads the running editor's accessibility tree over AT-SPI as a screen reader
# does, and checks what it would hear: every control named (each field by
# its label, the list by its own with a row per hardpoint, the buttons by
# their text), the hardpoint view a named graphic that says what it shows,
# and a new current hardpoint announced as a change of that description.
#   atspi_read.py TABLE.json   (the mesh's table, as `hardpoints list --format json` gives it)
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

FIELDS = ["Hardpoint Name", "X", "Y", "Z", "Yaw", "Pitch", "Roll"]
BUTTONS = ["Quit", "Load", "Save", "Update", "Add", "Delete", "Save As"]
CONTROL_ROLES = {"push button", "text", "list", "list item", "image"}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def find_editor():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "hardpoint-editor" and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def descendants(node, depth=0):
    # Bounded: a window of a few controls, a list of a few rows.
    if depth > 8:
        return
    for i in range(min(node.childCount, 500)):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        rows = [h["name"] for h in json.load(f)["hardpoints"]]
    app = find_editor()
    if app is None:
        fail("no application 'hardpoint-editor' on the accessibility bus")
        return
    nodes = list(descendants(app))
    for node in nodes:
        if node.getRoleName() in CONTROL_ROLES and not node.name:
            fail("a %s has no name" % node.getRoleName())

    texts = [n for n in nodes if n.getRoleName() == "text"]
    if [n.name for n in texts] != FIELDS:
        fail("fields are named %s, not %s" % ([n.name for n in texts], FIELDS))
    for field in texts:
        labels = [t.name for r in field.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        if labels != [field.name]:
            fail("field %r is labelled by %s" % (field.name, labels))
    buttons = sorted(n.name for n in nodes if n.getRoleName() == "push button")
    if buttons != sorted(BUTTONS):
        fail("buttons are %s" % buttons)

    lists = [n for n in nodes if n.getRoleName() == "list"]
    if [n.name for n in lists] != ["Hardpoint List"]:
        fail("lists are %s" % [n.name for n in lists])
        return
    items = [n.name for n in descendants(lists[0]) if n.getRoleName() == "list item"]
    if items != rows:
        fail("the list's rows are %s, not %s" % (items, rows))

    views = [n for n in nodes if n.getRoleName() == "image"]
    if [n.name for n in views] != ["Hardpoint View"]:
        fail("graphics are %s" % [n.name for n in views])
        return
    view = views[0]
    first = "Current hardpoint %s, at X " % rows[0]
    if not view.description.startswith(first):
        fail("the view says %r, not %r..." % (view.description, first))

    # Down in the list makes the next hardpoint current: the view's new
    # description is sent as a change.
    heard = []

    def on_change(event):
        # Each event brings its own proxy of the object: told apart by role
        # and name.
        if event.source.getRoleName() == "image" and event.source.name == view.name:
            heard.append(event.source.description)
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-description")

    # A mesh given at start leaves the keyboard on the list.
    if not lists[0].getState().contains(pyatspi.STATE_FOCUSED):
        fail("the list does not have the keyboard")

    def press():
        subprocess.run(["xdotool", "key", "Down"], check=False)
        return False

    GLib.timeout_add(300, press)
    GLib.timeout_add(8000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    second = "Current hardpoint %s, at X " % rows[1]
    if not heard:
        fail("no change of the view's description was announced")
    elif not heard[-1].startswith(second):
        fail("the announced description is %r, not %r..." % (heard[-1], second))


main()
if failures:
    sys.exit(1)
print("AT-SPI: every control named; the view says and announces the current hardpoint")
