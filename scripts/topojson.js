// Shared by scripts/deutschland and scripts/laender (node): the arcs of a
// TopoJSON topology in degrees, and a point as the line of the text files
// in res/.
//
// TopoJSON keeps each arc as quantized steps: the first position and then
// the differences to the one before, in units of transform.scale from
// transform.translate. A geometry lists arcs by number; ~i is arc i
// backwards.

// Every arc of the topology as its positions [longitude, latitude].
function boegenInGrad(topologie) {
  const [sx, sy] = topologie.transform.scale;
  const [tx, ty] = topologie.transform.translate;
  return topologie.arcs.map((bogen) => {
    let x = 0, y = 0;
    return bogen.map(([dx, dy]) => [(x += dx) * sx + tx, (y += dy) * sy + ty]);
  });
}

// The positions of arc number i as a geometry lists it: ~i backwards.
function bogen(boegen, i) {
  return i >= 0 ? boegen[i] : boegen[~i].slice().reverse();
}

// Five decimals: about a metre, far below the 1:10m scale of the data.
function punktText([laenge, breite]) {
  return `${laenge.toFixed(5)} ${breite.toFixed(5)}`;
}

module.exports = { boegenInGrad, bogen, punktText };
