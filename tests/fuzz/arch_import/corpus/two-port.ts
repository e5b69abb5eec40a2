[Version] 2.0
# Hz S RI R 50
[Number of Ports] 2
[Two-Port Data Order] 21_12
[Number of Frequencies] 2
[Network Data]
8e9 0 0 0.5 0 -0.25 0 0 0
9e9 0 0 0.5 0.1 -0.25 0 0 0
[End]
