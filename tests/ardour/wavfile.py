"""WAV files as the Ardour tests need them: 16/24/32-bit integer and 32-bit
float in (orva9-demo-signal, Ardour's sources, orva9-render's output), 32-bit
float out, every sample exactly as stored."""

import array
import struct
import sys


def read(path):
    """Returns (rate, channels): one sequence of floats per channel (an
    array of 32-bit floats for float files)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    fmt, body, pos = None, None, 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = chunk
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, nch, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
        tag = struct.unpack_from("<H", fmt, 24)[0]
    width = bits // 8
    frames = len(body) // (width * nch)
    body = body[:frames * width * nch]
    if tag == 3 and bits == 32:
        values = array.array("f")
        values.frombytes(body)
    elif tag == 1 and bits == 16:
        values = array.array("h")
        values.frombytes(body)
        values = [v / 32768.0 for v in values]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(body), 3)]
    elif tag == 1 and bits == 32:
        values = array.array("i")
        values.frombytes(body)
        values = [v / 2147483648.0 for v in values]
    else:
        raise ValueError(f"{path}: unsupported sample format (tag {tag}, {bits} bits)")
    if sys.byteorder != "little" and isinstance(values, array.array):
        values.byteswap()
    return rate, [values[c::nch] for c in range(nch)]


def write(path, rate, channels):
    """Writes 32-bit float samples, one list per channel."""
    nch, frames = len(channels), len(channels[0])
    inter = array.array("f", [0.0]) * (frames * nch)
    for c, ch in enumerate(channels):
        inter[c::nch] = array.array("f", ch)
    if sys.byteorder != "little":
        inter.byteswap()
    body = inter.tobytes()
    fmt = struct.pack("<HHIIHHH", 3, nch, rate, rate * nch * 4, nch * 4, 32, 0)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(body)) + body)
