! Mixed-mode four-port in an upper triangle: pairs (1,2) and (3,4), the order on two lines.
! Value of the entry in row r and column c (0-based): r + c/10, imaginary part -1.
[Version] 2.0
# GHz S RI R 50
[Number of Ports] 4
[Number of Frequencies] 1
[Matrix Format] Upper
[Mixed-Mode Order] D1,2 D3,4
C1,2 C3,4
[Network Data]
1 0 -1 0.1 -1 0.2 -1 0.3 -1
1.1 -1 1.2 -1 1.3 -1
2.2 -1 2.3 -1
3.3 -1
[End]
