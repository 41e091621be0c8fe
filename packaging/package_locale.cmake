# Read by cpack before it writes the package. The archive library takes file names
# in the locale's character set, and the data folder "プログラム" has a Japanese
# name: in the C locale of a bare machine or `env -i` it cannot be stored. C.UTF-8
# is built into the C library, so every machine has it.
set(ENV{LC_ALL} C.UTF-8)
