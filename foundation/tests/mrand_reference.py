#!/usr/bin/env python3
"""Reference model of the 521-word random generator, written from its
definition alone, for the unit test to compare against.

Usage: mrand_reference.py SEED COUNT
Prints the first COUNT words after seeding, one decimal number a line.
"""
import sys

MASK = 0xFFFFFFFF
N = 521


def seed_table(seed):
    s = seed & MASK
    acc = 0
    table = [0] * N
    for i in range(17):
        for _ in range(32):
            s = (s * 1566083941 + 1) & MASK
            acc = (acc >> 1) | (s & 0x80000000)
        table[i] = acc
    table[16] = ((table[16] << 23) & MASK) ^ (table[0] >> 9) ^ table[15]
    for i in range(17, N):
        table[i] = ((table[i - 17] << 23) & MASK) ^ (table[i - 16] >> 9) ^ table[i - 1]
    return table


def regenerate(table):
    for i in range(32):
        table[i] ^= table[i + 489]
    for i in range(32, N):
        table[i] ^= table[i - 32]


def words(seed, count):
    table = seed_table(seed)
    for _ in range(3):
        regenerate(table)
    index = N - 1
    out = []
    for _ in range(count):
        index += 1
        if index == N:
            regenerate(table)
            index = 0
        out.append(table[index])
    return out


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    for word in words(seed, count):
        print(word)


if __name__ == "__main__":
    main()
