#!/usr/bin/env python3
"""Writes template.dll: the builder's 1024-byte resource-only PE32 DLL whose one
section holds an empty resource tree. Run it again only to check or rebuild the
committed file; the bytes must not change."""
import struct
import sys

image = bytearray(1024)


def put(offset, fmt, *values):
    struct.pack_into("<" + fmt, image, offset, *values)


# DOS header.
put(0x00, "2s", b"MZ")
put(0x02, "H", 0x90)      # e_cblp
put(0x04, "H", 3)         # e_cp
put(0x08, "H", 4)         # e_cparhdr
put(0x0C, "H", 0xFFFF)    # e_maxalloc
put(0x10, "H", 0xB8)      # e_sp
put(0x18, "H", 0x40)      # e_lfarlc
put(0x3C, "I", 0xB8)      # e_lfanew
# A DOS program that says so and exits.
stub = bytes.fromhex("0e1fba0e00b409cd21b8014ccd21") + b"This program cannot be run in DOS mode.\r\r\n$"
image[0x40:0x40 + len(stub)] = stub

# NT headers.
put(0xB8, "4s", b"PE\0\0")
put(0xBC, "HHIIIHH", 0x014C, 1, 0x50479303, 0, 0, 0xE0, 0x2102)
put(0xD0, "HBB", 0x010B, 9, 0)
put(0xD4, "III", 0, 0x200, 0)                    # code, initialized and uninitialized data
put(0xE0, "III", 0, 0x1000, 0x1000)              # entry point, BaseOfCode, BaseOfData
put(0xEC, "I", 0x15960000)                       # ImageBase
put(0xF0, "II", 0x1000, 0x200)                   # section and file alignment
put(0xF8, "HHHHHH", 5, 0, 0, 0, 5, 0)            # OS, image and subsystem versions
put(0x104, "I", 0)                               # Win32VersionValue
put(0x108, "II", 0x2000, 0x200)                  # SizeOfImage, SizeOfHeaders
put(0x110, "I", 0x000181F2)                      # CheckSum as shipped
put(0x114, "HH", 2, 0x0400)                      # GUI subsystem, no SEH
put(0x118, "IIII", 0x100000, 0x1000, 0x100000, 0x1000)
put(0x128, "II", 0, 16)                          # LoaderFlags, NumberOfRvaAndSizes
put(0x130 + 8 * 2, "II", 0x1000, 0x10)           # resource table
put(0x130 + 8 * 4, "II", 0x10800, 0xB80)         # certificate table (beyond the file)

# Section header.
put(0x1B0, "8sIIIIIIHHI", b".rsrc", 0x10, 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x40000040)

# Root resource directory: version 4.0, no entries.
put(0x200, "IIHHHH", 0, 0, 4, 0, 0, 0)

out = sys.argv[1] if len(sys.argv) > 1 else "template.dll"
with open(out, "wb") as f:
    f.write(image)
