! The option line comes before any [Version]: a version 1 file, nothing is read
# GHz S RI R 50
[Version] 2.0
[Number of Ports] 1
[Number of Frequencies] 1
[Network Data]
1 0.5 0.5
[End]
