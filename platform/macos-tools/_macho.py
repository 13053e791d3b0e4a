"""Just enough of the Mach-O layout for the stand-ins: make an executable that looks like one (thin or
universal) and read back its architectures, as `lipo -archs` and `codesign -dvvv` do."""

import struct

MAGICS = {
    b"\xcf\xfa\xed\xfe", b"\xce\xfa\xed\xfe", b"\xfe\xed\xfa\xcf", b"\xfe\xed\xfa\xce",
    b"\xca\xfe\xba\xbe", b"\xbe\xba\xfe\xca",
}

CPU_TYPES = {
    "x86_64": (0x01000007, 3),
    "arm64": (0x0100000C, 0),
    "i386": (7, 3),
    "arm64e": (0x0100000C, 2),
}
_NAMES = {value: name for name, value in CPU_TYPES.items()}


def _thin(arch):
    cputype, subtype = CPU_TYPES[arch]
    # mach_header_64: magic, cputype, cpusubtype, filetype (MH_EXECUTE), ncmds, sizeofcmds, flags, reserved
    header = struct.pack("<IiiIIIII", 0xFEEDFACF, cputype, subtype, 2, 0, 0, 0x00200085, 0)
    return header + b"\0" * 32 + ("stand-in executable for %s\n" % arch).encode()


def make_executable(archs):
    """Bytes of a Mach-O executable for one architecture, or a universal binary for several."""
    archs = [a for a in archs if a in CPU_TYPES] or ["arm64"]
    if len(archs) == 1:
        return _thin(archs[0])
    slices = [_thin(a) for a in archs]
    align = 12  # 4 KiB, like the real tool
    offset = 1 << align
    entries = b""
    body = b""
    for arch, data in zip(archs, slices):
        cputype, subtype = CPU_TYPES[arch]
        entries += struct.pack(">iiIII", cputype, subtype, offset + len(body), len(data), align)
        body += data + b"\0" * ((-len(data)) % (1 << align))
    head = struct.pack(">II", 0xCAFEBABE, len(archs)) + entries
    return head + b"\0" * (offset - len(head)) + body


def is_macho(path):
    try:
        with open(path, "rb") as handle:
            return handle.read(4) in MAGICS
    except OSError:
        return False


def _thin_arch(data, offset=0):
    magic = data[offset:offset + 4]
    if magic in (b"\xcf\xfa\xed\xfe", b"\xce\xfa\xed\xfe"):
        cputype, subtype = struct.unpack_from("<ii", data, offset + 4)
    elif magic in (b"\xfe\xed\xfa\xcf", b"\xfe\xed\xfa\xce"):
        cputype, subtype = struct.unpack_from(">ii", data, offset + 4)
    else:
        return None
    return _NAMES.get((cputype, subtype & 0xFF)) or _NAMES.get((cputype, 0)) or "cputype%d" % cputype


def archs(path):
    """The architecture names of a Mach-O file, or None when it is not one."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError:
        return None
    magic = data[:4]
    if magic in (b"\xca\xfe\xba\xbe", b"\xbe\xba\xfe\xca"):
        order = ">" if magic == b"\xca\xfe\xba\xbe" else "<"
        if len(data) < 8:
            return None
        (count,) = struct.unpack_from(order + "I", data, 4)
        names = []
        for index in range(count):
            at = 8 + index * 20
            if at + 20 > len(data):
                return None
            cputype, subtype, _offset, _size, _align = struct.unpack_from(order + "iiIII", data, at)
            names.append(_NAMES.get((cputype, subtype & 0xFF)) or _NAMES.get((cputype, 0)) or "cputype%d" % cputype)
        return names
    arch = _thin_arch(data)
    return [arch] if arch else None
