#!/usr/bin/env python3
"""Writes svg_fuzz's seed corpus: control bytes below 0xF0 pick grid points
((byte % 8) - 2), 0xF0 and above take the next four bytes as float bits."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus-svg")


def grid(*values):
    return bytes(v + 2 for v in values)


def raw(value):
    return b"\xf0" + struct.pack("<f", value)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    write("square.bin", grid(0, 0, 3, 0) + grid(3, 0, 3, 3) + grid(3, 3, 0, 3) + grid(0, 3, 0, 0))
    # Two sides of constant y left out, as the cut leaves them: joined.
    write("level-gaps.bin", grid(3, 0, 3, 3) + grid(0, 3, 0, 0) + grid(5, -1, 5, 1))
    write("open-chain.bin", grid(0, 0, 1, 1) + grid(1, 1, 2, 3) + grid(4, 4, 5, 5))
    write("non-finite.bin", raw(float("nan")) + grid(0) + grid(1, 1) + raw(float("inf")) + grid(0, 1, 1) +
          grid(0, 0, 2, 0) + grid(2, 0, 0, 2) + grid(0, 2, 0, 0))
    write("minus-zero.bin", raw(-0.0) + grid(0, 2, 0) + grid(2, 0, 0, 2) + grid(0, 2) + raw(0.0) + grid(0))
    write("figure-eight.bin", grid(0, 0, 1, 1) + grid(1, 1, 2, 0) + grid(2, 0, 0, 0) + grid(1, 1, 0, 2) +
          grid(0, 2, 2, 2) + grid(2, 2, 1, 1))
    write("subnormal.bin", raw(1e-45) + grid(0, 1, 1) + grid(1, 1) + raw(1e-45) + grid(0))


if __name__ == "__main__":
    main()
