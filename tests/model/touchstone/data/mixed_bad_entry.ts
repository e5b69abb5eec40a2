[Version] 2.0
# GHz S RI R 50
[Number of Ports] 2
[Number of Frequencies] 1
[Mixed-Mode Order] D1 C1,2
[Network Data]
1 1 0 0 0 0 0 1 0
[End]
