! Three-port, lower triangle, dB and angle; noise data after the network data are skipped
[Version] 2.0
# Hz S DB R 50
[Number of Ports] 3
[Number of Frequencies] 1
[Number of Noise Frequencies] 1
[Matrix Format] Lower
[Network Data]
5e9 -11 11
-21 21 -22 22
-31 31 -32 32 -33 33
[Noise Data]
4e9 0.5 0.1 134 0.11
[End]
