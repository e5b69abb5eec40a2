#!/bin/sh
# Writes the small fixed starting inputs of the archive fuzzer. First byte: bit 0 selects a
# stream of unknown size; then operation bytes (value mod 14), each followed by its record.
set -e
cd "$(dirname "$0")/corpus"
# int32, word, double, flag, byte flag
printf '\000\000\001\002\003\004\001\010\002\000\000\000\000\000\000\360\077\003\001\000\000\000\004\001' > primitives
# strings: short, 16-bit length, wide with euro sign
printf '\001\006\003abc\006\377\005\000hello\006\377\376\377\002a\000\254\040' > strings
# time values: 64-bit marked, legacy 32-bit
printf '\000\007\012\000\000\200\001\002\003\004\000\000\000\000\007\000\312\232\073' > times
# point array of two points, frequency list of one value, counts
printf '\001\011\002\000\000\000\000\000\000\000\360\077\000\000\000\000\000\000\000\300\000\000\000\000\000\000\340\077\000\000\000\000\000\000\000\000\012\001\000\000\000\000\000\000\000\044\100\010\377\377\001\000\001\000' > arrays
# data-set identifiers of schema 2 and 1, a refused schema
printf '\000\013\002\000\000\000\002\000\000\000\001\000\000\000\041\000\000\000\007\000\000\000\013\001\000\000\000\001\000\000\000\377\377\377\377\005\000\000\000\014\003\000\000\000' > ids
# text block of 8 bytes, raw block of 3 bytes
printf '\001\005\010AB\000\000\000\000\000\000\015\003\001\002\003' > blocks
