; Messpunkte, zwei davon ohne Koordinate
1001      3500000      5500000
1002        fehlt  5567890.456
1003  3456789.123  5567890.456
1004  2600000.000          ???
