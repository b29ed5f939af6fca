#!/usr/bin/env python3
"""Writes the crafted archives of the ZIP tests with python's zipfile.

Usage: zip_fixtures.py KIND OUTPUT
"""
import struct
import sys
import zipfile


def info(name, mode=None, system=3, date=(2021, 6, 1, 12, 30, 0), deflate=False):
    i = zipfile.ZipInfo(name, date_time=date)
    if deflate:
        i.compress_type = zipfile.ZIP_DEFLATED
    i.create_system = system
    if mode is not None:
        i.external_attr = mode << 16
    return i


def slip(out):
    # Entries that try to leave the destination folder, each in its own archive
    # member, plus one harmless file.
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('../evil-parent.txt', 0o100644), b'evil')
        z.writestr(info('/tmp/evil-absolute.txt', 0o100644), b'evil')
        z.writestr(info('a/../../evil-nested.txt', 0o100644), b'evil')
        z.writestr(info('good/file.txt', 0o100644), b'good')
        z.writestr(info('pre/through-link.txt', 0o100644), b'evil')
        z.writestr(info('escape-up', 0o120777), b'../outside')
        z.writestr(info('escape-abs', 0o120777), b'/etc/passwd')
        z.writestr(info('good/inner-link', 0o120777), b'file.txt')
        z.writestr(info('good/up-link', 0o120777), b'../good/file.txt')
        z.writestr(info('self', 0o120777), b'.')
        z.writestr(info('self-escape', 0o120777), b'self/../outside')
        z.writestr(info('setid', 0o104755), b'#!/bin/sh\n')
        z.writestr(info('other-host', 0o100600, system=19), b'mode not trusted')
        z.writestr(info('nul-Xname', 0o100644), b'evil')
    data = bytearray(open(out, 'rb').read())
    # A NUL inside a stored name (python refuses to write one).
    while True:
        at = data.find(b'nul-Xname')
        if at < 0:
            break
        data[at + 4] = 0
    open(out, 'wb').write(bytes(data))


def macbinary_header(name, data_len, rsrc_len):
    h = bytearray(128)
    h[1] = len(name)
    h[2:2 + len(name)] = name
    h[65:69] = b'TEXT'
    h[69:73] = b'ttxt'
    struct.pack_into('>II', h, 83, data_len, rsrc_len)
    struct.pack_into('>II', h, 91, 3000000000, 3000000000)
    h[102:106] = b'mBIN'
    h[122] = 130
    h[123] = 129
    crc = 0
    for b in h[:124]:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    struct.pack_into('>H', h, 124, crc)
    return bytes(h)


def pad(b):
    return b + b'\0' * ((-len(b)) % 128)


def mac(out):
    data = b'the data fork ' * 20
    rsrc = b'RSRC' * 50
    mb = macbinary_header(b'Mac File', len(data), len(rsrc)) + pad(data) + pad(rsrc)
    # AppleDouble: Finder info (id 9) at 50, resource fork (id 2) at 82.
    fork = b'small fork'
    finfo = b'TYPECRTR' + b'\0' * 8 + b'\0' * 8 + b'\x80\x05' + b'\0' * 6
    ad = struct.pack('>II16sH', 0x00051607, 0x00020000, b'\0' * 16, 2)
    ad += struct.pack('>III', 9, 50, 32) + struct.pack('>III', 2, 82, len(fork))
    ad = ad.ljust(50, b'\0') + finfo + fork
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(info('macbinary.bin', 0o100644, deflate=True), mb)
        z.writestr(info('plain.txt', 0o100644), b'plain text, no metadata')
        z.writestr(info('__MACOSX/'), b'')
        z.writestr(info('__MACOSX/._plain.txt', 0o100644), ad)
        z.writestr(info('short.bin', 0o100644), b'x' * 127)


def bomb(out):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(info('zeros', 0o100644, deflate=True), b'\0' * (10 * 1024 * 1024))


def lying(out):
    # Each entry declares 1000 bytes and holds 5000.
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('liar', 0o100644, deflate=True), b'y' * 5000)
        z.writestr(info('stored-liar', 0o100644), b'z' * 5000)
    data = bytearray(open(out, 'rb').read())
    directory = data.find(b'PK\x01\x02')
    for name in (b'liar', b'stored-liar'):
        local = data.rfind(b'PK\x03\x04', 0, data.find(name))
        struct.pack_into('<I', data, local + 22, 1000)
        central = data.rfind(b'PK\x01\x02', 0, data.find(name, directory))
        struct.pack_into('<I', data, central + 24, 1000)
    open(out, 'wb').write(bytes(data))


def stored(out):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
        z.writestr(info('a.txt', 0o100644), b'stored data that will be damaged ' * 10)
        z.writestr(info('dir/', 0o40755), b'')
        z.writestr(info('dir/b.txt', 0o100600), b'second')


def empty(out):
    with zipfile.ZipFile(out, 'w'):
        pass


def patch_names(out, replacements):
    # Replaces placeholder name bytes (local headers and directory alike) by
    # bytes of the same length that python would not write without the UTF-8
    # flag.
    data = open(out, 'rb').read()
    for old, new in replacements:
        assert len(old) == len(new)
        data = data.replace(old, new)
    open(out, 'wb').write(data)


def chain(out):
    # Each link alone stays inside; together "l1" -> "x/.." -> "./.." would
    # lead to the destination's parent once "x" -> "." exists.
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('l1', 0o120777), b'x/..')
        z.writestr(info('x', 0o120777), b'.')
        z.writestr(info('l2', 0o120777), b'file.txt/..')
        z.writestr(info('file.txt', 0o100644), b'file')
        z.writestr(info('sub/inner.txt', 0o100644), b'inner')
        z.writestr(info('through-real-folder', 0o120777), b'sub/../file.txt')


def merge(out):
    # Names without the UTF-8 flag in code page 437 (caf\x82 "cafe acute",
    # caf\x8a "cafe grave") and in KOI8-R ("da", "ne"): none of them is valid
    # UTF-8. Then two names that differ only in a character a file name on
    # disk cannot keep as it is.
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('cafA.txt', 0o100644), b'acute')
        z.writestr(info('cafB.txt', 0o100644), b'grave')
        z.writestr(info('PQ.txt', 0o100644), b'da')
        z.writestr(info('RS.txt', 0o100644), b'ne')
    patch_names(out, [(b'cafA', b'caf\x82'), (b'cafB', b'caf\x8a'), (b'PQ.txt', b'\xc4\xc1.txt'),
                      (b'RS.txt', b'\xce\xc5.txt')])


def colon(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('a:b.txt', 0o100644), b'colon')
        z.writestr(info('a-b.txt', 0o100644), b'dash')


def treeslip(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('inside/file.txt', 0o100644), b'inside')
        z.writestr(info('../evil.txt', 0o100644), b'evil')
        z.writestr(info('/abs/x.txt', 0o100644), b'evil')


def throughlink(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('top/inside/file.txt', 0o100644), b'evil')


def companions(out):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('a.txt', 0o100644), b'text')
        z.writestr(info('__MACOSX/', 0o40755), b'')
        z.writestr(info('__MACOSX/._a.txt', 0o100644), b'\x00\x05\x16\x07' + b'\0' * 30)


def version(out, word):
    # The version-needed word of every local header and directory record.
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(info('v.txt', 0o100644), b'version')
    data = bytearray(open(out, 'rb').read())
    struct.pack_into('<H', data, data.find(b'PK\x03\x04') + 4, word)
    struct.pack_into('<H', data, data.find(b'PK\x01\x02') + 6, word)
    open(out, 'wb').write(bytes(data))


def version_unix20(out):
    version(out, 0x0314)


def version_unix21(out):
    version(out, 0x0315)


def version_dos45(out):
    version(out, 0x002D)


if __name__ == '__main__':
    globals()[sys.argv[1]](sys.argv[2])
