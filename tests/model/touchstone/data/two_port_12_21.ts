! Two-port, RI, the default data order: values encode their position (S12 = 0.12 + 0.012j)
[Version] 2.0
# GHz S RI R 50
[Number of Ports] 2
[Two-Port Data Order] 12_21
[Number of Frequencies] 2
[Reference] 50 50
[Network Data]
1.0  0.11 0.011  0.12 0.012  0.21 0.021  0.22 0.022
2.0  -0.11 -0.011  -0.12 -0.012  -0.21 -0.021  -0.22 -0.022   ! trailing comment
[End]
