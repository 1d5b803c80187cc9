Reduction of the c2c example, layout 4
INPFIL c2c.col
OUTFIL c2c_4
CELL 9.7 8.8 5.3 90 105.3 90
WAVE 0.8
SPGR C 1 2/c 1
HKL_T 4
