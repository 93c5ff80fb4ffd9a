title
 
       2       2       1       1       0       0
B01001.BSL
