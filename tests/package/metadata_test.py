#!/usr/bin/env python3
"""The desktop entry and the AppStream metadata the package installs: both validators, and the
names, icons, release and screenshots that must agree with each other, the package and docs/.
Usage: metadata_test.py <package dir> <version> <release date> <desktop id> <source dir>"""
import configparser
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# appstreamcli knows no "example" top-level domain: the id's domain is a reserved placeholder.
ACCEPTED_APPSTREAM_NOTES = {"cid-maybe-not-rdns"}


def main():
    package_dir, version, release_date, app_id, source_dir = sys.argv[1:6]
    for tool in ("desktop-file-validate", "appstreamcli"):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed")
            return 77
    deb = os.path.join(package_dir, f"kelvara-energy-saver_{version}_amd64.deb")
    faults = []
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg", "-x", deb, root], check=True)
        share = os.path.join(root, "usr/share")
        desktop = os.path.join(share, "applications", app_id + ".desktop")
        metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")

        run = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        if run.returncode != 0 or run.stdout.strip():
            faults.append("desktop-file-validate: " + run.stdout + run.stderr)
        run = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color",
                              metainfo], capture_output=True, text=True)
        notes = re.findall(r"^[EWIP]: \S+: ([a-z0-9-]+)", run.stdout, re.M)
        if run.returncode != 0 or set(notes) - ACCEPTED_APPSTREAM_NOTES:
            faults.append("appstreamcli validate --pedantic:\n" + run.stdout + run.stderr)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        section = entry["Desktop Entry"]
        if section.get("Icon") != app_id:
            faults.append(f"the desktop entry's icon is {section.get('Icon')}, not {app_id}")
        program = section.get("Exec", "").split()[0]
        if not os.access(os.path.join(root, "usr/games", program), os.X_OK):
            faults.append(f"the desktop entry starts {program}, which the package lacks")

        component = ET.parse(metainfo).getroot()
        if component.findtext("id") != app_id:
            faults.append(f"the metadata's id is {component.findtext('id')}")
        launchable = component.findtext("launchable")
        if launchable != app_id + ".desktop":
            faults.append(f"the metadata launches {launchable}")
        binary = component.findtext("provides/binary")
        if binary != program:
            faults.append(f"the metadata provides {binary}, the desktop entry starts {program}")
        newest = component.find("releases/release")
        if newest is None or newest.get("version") != version or newest.get("date") != release_date:
            faults.append(f"the newest release in the metadata is not {version} of {release_date}")

        # Each screenshot is one of docs/sheets/screens, with that file's size.
        screens = os.path.join(source_dir, "docs/sheets/screens")
        for image in component.iter("image"):
            path = os.path.join(screens, os.path.basename(image.text))
            if not os.path.isfile(path):
                faults.append(f"the screenshot {image.text} is not in docs/sheets/screens")
                continue
            with open(path, "rb") as png:
                width, height = struct.unpack(">II", png.read(24)[16:24])
            if (image.get("width"), image.get("height")) != (str(width), str(height)):
                faults.append(f"{image.text} is {width}x{height}, the metadata says otherwise")

        with gzip.open(os.path.join(share, "doc/kelvara-energy-saver/changelog.gz"), "rt") as log:
            first = log.readline()
        if not first.startswith(f"kelvara-energy-saver ({version}) "):
            faults.append(f"the changelog's newest entry is not {version}: {first.strip()}")

    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print("PASS")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
