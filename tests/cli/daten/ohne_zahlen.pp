# Punkt  Ort     Rechtswert   Hochwert
P1       Kirche  3500000      5500000
P2       Mast    3456789.123  5567890.456
