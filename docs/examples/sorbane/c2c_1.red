Reduction of the c2c example, layout 1
INPFIL c2c.hk1
OUTFIL c2c_1
CELL 9.7 8.8 5.3 90 105.3 90
WAVE 0.8
SPGR C 1 2/c 1
HKL_T 1
