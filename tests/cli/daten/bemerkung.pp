# Nr   Rechtswert     Hochwert  Bemerkung  Art
1001      3500000      5500000  Kirchturm  A
1002  3456789.123  5567890.456  Mast Nord  B
