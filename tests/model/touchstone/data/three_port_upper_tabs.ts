! Three-port, upper triangle, numbers separated by tabs
[Version] 2.0
# MHz S MA R 50
[Number of Ports] 3
[Number of Frequencies] 2
[Matrix Format] Upper
[Network Data]
100	0.11	11	0.12	12	0.13	13
	0.22	22	0.23	23
	0.33	33
200	0.11	-11	0.12	-12	0.13	-13
	0.22	-22	0.23	-23
	0.33	-33
[End]
