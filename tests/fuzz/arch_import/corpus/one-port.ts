[Version] 2.0
# Hz S RI R 50
[Number of Ports] 1
[Number of Frequencies] 2
[Network Data]
8e9 0.1 0
9e9 0.2 0
[End]
