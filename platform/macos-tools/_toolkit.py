"""Shared plumbing of the stand-in tools: the call log, the state folder and the failure switches.

Every stand-in appends one JSON line per call to $VELLPORT_TOOLS_STATE/calls.jsonl:
  {"tool": "<name>", "argv": [...arguments without the program...], "cwd": "...", "stdin": "..."}
and reads its failure mode from VELLPORT_FAIL_<TOOL> (tool name upper-cased, other characters "_").
"""

import fcntl
import json
import os
import re
import sys
import tempfile


def state_dir():
    chosen = os.environ.get("VELLPORT_TOOLS_STATE")
    path = chosen or os.path.join(tempfile.gettempdir(), "vellport-macos-tools-%d" % os.getuid())
    os.makedirs(path, mode=0o700, exist_ok=True)
    if not chosen:
        # The shared default folder holds call logs and stand-in keychains: other users may not read it, nor
        # plant one of their own under this name.
        info = os.lstat(path)
        if info.st_uid != os.getuid() or not os.path.isdir(path) or os.path.islink(path):
            die("vellport stand-in tools: %s is not a folder of this user" % path, 70)
        os.chmod(path, 0o700)
    return path


def state_path(*parts):
    path = os.path.join(state_dir(), *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def record(tool, argv, stdin=None):
    entry = {"tool": tool, "argv": list(argv), "cwd": os.getcwd()}
    if stdin is not None:
        entry["stdin"] = stdin
    with open(state_path("calls.jsonl"), "a", encoding="utf-8") as log:
        fcntl.flock(log, fcntl.LOCK_EX)
        log.write(json.dumps(entry) + "\n")


def failure_variable(tool):
    return "VELLPORT_FAIL_" + re.sub(r"[^A-Z0-9]", "_", tool.upper())


def failure(tool):
    """The failure mode switched on for this tool, or ""."""
    return os.environ.get(failure_variable(tool), "")


def die(message, code=1):
    sys.stderr.write(message if message.endswith("\n") else message + "\n")
    sys.exit(code)


def read_json(path, default):
    try:
        with open(path, encoding="utf-8") as handle:
            return json.load(handle)
    except (OSError, ValueError):
        return default


def write_json(path, value):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as handle:
        json.dump(value, handle, indent=1, sort_keys=True)
    os.replace(tmp, path)
