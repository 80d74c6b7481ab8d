#!/usr/bin/env python3
"""The test input: the first <frames> of the demo drum loop, written as the
stereo file orva9-render plays and into the two mono source files of the
silent region that make_input.lua left in the session, so Ardour plays the
same samples.

    fill_input.py <demo.wav> <frames> <input.wav> <left-source> <right-source>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wavfile  # noqa: E402


def main():
    demo, frames, out, left, right = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
    rate, channels = wavfile.read(demo)
    if len(channels) != 2 or len(channels[0]) < frames:
        sys.exit(f"{demo}: need {frames} stereo frames, it has {len(channels[0])} in {len(channels)} channels")
    channels = [c[:frames] for c in channels]
    if not any(channels[0]):
        sys.exit(f"{demo}: the first {frames} frames are silent")
    wavfile.write(out, rate, channels)
    for path, channel in ((left, channels[0]), (right, channels[1])):
        _, old = wavfile.read(path)
        if len(old) != 1 or len(old[0]) != frames:
            sys.exit(f"{path}: Ardour's source is not one channel of {frames} frames")
        wavfile.write(path, rate, [channel])


if __name__ == "__main__":
    main()
