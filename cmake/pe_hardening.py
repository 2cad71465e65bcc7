#!/usr/bin/env python3
"""Checks Windows executables for ASLR with 64-bit entropy and no-execute
data in their PE headers, and for a zero build time stamp (reproducible).
Usage: pe_hardening.py FILE.exe..."""
import struct
import sys

DYNAMIC_BASE, NX_COMPAT, HIGH_ENTROPY_VA = 0x40, 0x100, 0x20
WANTED = {'dynamic base': DYNAMIC_BASE, 'NX compatible': NX_COMPAT,
          'high entropy VA': HIGH_ENTROPY_VA}


def problems(path):
    data = open(path, 'rb').read()
    if data[:2] != b'MZ' or len(data) < 0x40:
        return ['not a PE file']
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return ['not a PE file']
    stamp = struct.unpack_from('<I', data, pe + 8)[0]
    optional = pe + 24
    if struct.unpack_from('<H', data, optional)[0] != 0x20B:
        return ['not a 64-bit PE file']
    flags = struct.unpack_from('<H', data, optional + 70)[0]
    found = [name for name, bit in WANTED.items() if not flags & bit]
    if stamp != 0:
        found.append(f'time stamp {stamp:#x}, not 0')
    return found


def main(paths):
    failed = False
    for path in paths:
        for problem in problems(path):
            print(f'{path}: {problem}' if problem.startswith(('not', 'time'))
                  else f'{path}: not {problem}')
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
