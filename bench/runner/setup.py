"""Getting ready to measure: the peers' packages, the build of the programs, the features found."""

import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

# Each package with the file or command that shows it is installed.
PACKAGES = (
    ("catch2", "/usr/include/catch2/catch.hpp"),
    ("doctest-dev", "/usr/include/doctest/doctest.h"),
    ("libgtest-dev", "/usr/include/gtest/gtest.h"),
    ("cmake", "cmake"),
    ("ninja-build", "ninja"),
    ("strace", "strace"),
    ("linux-perf", "perf"),
    ("time", "/usr/bin/time"),
)


class SetupError(Exception):
    pass


def note(text):
    print(text, file=sys.stderr, flush=True)


def installed(probe):
    return Path(probe).exists() if probe.startswith("/") else shutil.which(probe) is not None


def ensure_packages():
    """Installs the missing packages from the distribution, through sudo unless running as root."""
    missing = [package for package, probe in PACKAGES if not installed(probe)]
    if not missing:
        return
    note(f"installing: {' '.join(missing)}")
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    for command in ([*sudo, "apt-get", "update"],
                    [*sudo, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y", *missing]):
        if subprocess.run(command, stdout=sys.stderr).returncode != 0:
            raise SetupError(f"'{' '.join(command)}' failed")


def build_programs(repo, build):
    """Configures and builds bench/ in Release; returns the compiler and the features the library
    has, as the configure step found them."""
    note(f"building in {build}")
    steps = (["cmake", "-S", str(repo / "bench"), "-B", str(build), "-G", "Ninja",
              "-DCMAKE_BUILD_TYPE=Release"],
             ["cmake", "--build", str(build)])
    for command in steps:
        if subprocess.run(command, stdout=sys.stderr).returncode != 0:
            raise SetupError(f"'{' '.join(command)}' failed")
    return compiler(build), json.loads((build / "features.json").read_text())


def compiler(build):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_CXX_COMPILER:"):
            return line.split("=", 1)[1]
    raise SetupError(f"no C++ compiler in {build / 'CMakeCache.txt'}")
