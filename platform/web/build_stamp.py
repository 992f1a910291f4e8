#!/usr/bin/env python3
"""Writes build.json beside engine.wasm: the file's CRC-32 and length, which the play page's score
form carries as the program's checksum and length (and kes-server's --released-builds lists)."""
import json
import sys
import zlib

wasm, out = sys.argv[1], sys.argv[2]
data = open(wasm, 'rb').read()
with open(out, 'w') as f:
    json.dump({'crc': zlib.crc32(data), 'length': len(data)}, f)
    f.write('\n')
