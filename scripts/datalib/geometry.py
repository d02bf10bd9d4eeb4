"""Plane geometry in degrees for the map builders: TopoJSON arcs, clipping to a rectangle, joining
segments that were cut at bin edges, and line simplification."""


def topojson_rings(topology, object_name):
    """The rings of every polygon of a TopoJSON object as lists of (lon, lat): (exterior rings, holes).
    Arcs are delta-encoded integers under the topology's transform; arc ~i is arc i reversed."""
    transform = topology.get("transform")
    decoded = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for p in arc:
            if transform:
                x += p[0]
                y += p[1]
                sx, sy = transform["scale"]
                tx, ty = transform["translate"]
                points.append((x * sx + tx, y * sy + ty))
            else:
                points.append((p[0], p[1]))
        decoded.append(points)

    def ring(indices):
        out = []
        for i in indices:
            points = decoded[i] if i >= 0 else decoded[~i][::-1]
            out.extend(points if not out else points[1:])  # consecutive arcs share their end point
        return out

    exteriors, holes = [], []

    def polygon(rings):
        if rings:
            exteriors.append(ring(rings[0]))
            holes.extend(ring(r) for r in rings[1:])

    def geometry(g):
        kind = g.get("type")
        if kind == "Polygon":
            polygon(g["arcs"])
        elif kind == "MultiPolygon":
            for p in g["arcs"]:
                polygon(p)
        elif kind == "GeometryCollection":
            for child in g["geometries"]:
                geometry(child)

    geometry(topology["objects"][object_name])
    return exteriors, holes


def clip_polygon(ring, box):
    """Sutherland–Hodgman clipping of one ring to box = (west, south, east, north)."""
    west, south, east, north = box
    edges = [
        (lambda p: p[0] >= west, lambda a, b: _cross_x(a, b, west)),
        (lambda p: p[0] <= east, lambda a, b: _cross_x(a, b, east)),
        (lambda p: p[1] >= south, lambda a, b: _cross_y(a, b, south)),
        (lambda p: p[1] <= north, lambda a, b: _cross_y(a, b, north)),
    ]
    points = list(ring)
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()
    for inside, cross in edges:
        if not points:
            break
        out = []
        prev = points[-1]
        for cur in points:
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
            prev = cur
        points = out
    return points


def _cross_x(a, b, x):
    t = (x - a[0]) / (b[0] - a[0])
    return (x, a[1] + t * (b[1] - a[1]))


def _cross_y(a, b, y):
    t = (y - a[1]) / (b[1] - a[1])
    return (a[0] + t * (b[0] - a[0]), y)


def clip_line(line, box):
    """The pieces of an open polyline that lie inside box (Liang–Barsky per segment)."""
    west, south, east, north = box
    pieces, current = [], []
    for a, b in zip(line, line[1:]):
        t0, t1 = 0.0, 1.0
        dx, dy = b[0] - a[0], b[1] - a[1]
        visible = True
        for p, q in ((-dx, a[0] - west), (dx, east - a[0]), (-dy, a[1] - south), (dy, north - a[1])):
            if p == 0:
                if q < 0:
                    visible = False
                    break
            else:
                t = q / p
                if p < 0:
                    t0 = max(t0, t)
                else:
                    t1 = min(t1, t)
        if not visible or t0 > t1:
            if len(current) > 1:
                pieces.append(current)
            current = []
            continue
        start = (a[0] + t0 * dx, a[1] + t0 * dy)
        end = (a[0] + t1 * dx, a[1] + t1 * dy)
        if not current or current[-1] != start:
            if len(current) > 1:
                pieces.append(current)
            current = [start]
        current.append(end)
        if t1 < 1.0:
            pieces.append(current)
            current = []
    if len(current) > 1:
        pieces.append(current)
    return pieces


def join_segments(segments, digits=6):
    """Joins polylines whose ends meet (GSHHG cuts its shorelines at bin edges) into the longest
    lines possible; a joined line whose ends meet is a closed ring (first point repeated last)."""
    def key(p):
        return (round(p[0], digits), round(p[1], digits))

    pending = [list(s) for s in segments if len(s) > 1]
    by_start = {}
    for i, s in enumerate(pending):
        by_start.setdefault(key(s[0]), []).append(i)
    ends = {}
    for s in pending:
        ends[key(s[-1])] = ends.get(key(s[-1]), 0) + 1
    # Start at the heads of chains (no other piece ends where they begin), then close the rings.
    order = [i for i, s in enumerate(pending) if key(s[0]) not in ends] + list(range(len(pending)))
    used = [False] * len(pending)
    out = []
    for i in order:
        s = pending[i]
        if used[i]:
            continue
        used[i] = True
        line = list(s)
        while key(line[-1]) != key(line[0]):
            nxt = next((j for j in by_start.get(key(line[-1]), []) if not used[j]), None)
            if nxt is None:
                break
            used[nxt] = True
            line.extend(pending[nxt][1:])
        out.append(line)
    return out


def is_closed(line, digits=6):
    return len(line) > 3 and round(line[0][0], digits) == round(line[-1][0], digits) and \
        round(line[0][1], digits) == round(line[-1][1], digits)


def simplify(points, tolerance):
    """Douglas–Peucker simplification (iterative); keeps the first and last point."""
    if len(points) < 3:
        return list(points)
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    tol2 = tolerance * tolerance
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        best, index = -1.0, None
        for i in range(first + 1, last):
            px, py = points[i]
            if length2 == 0:
                d2 = (px - ax) ** 2 + (py - ay) ** 2
            else:
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
                d2 = (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2
            if d2 > best:
                best, index = d2, i
        if index is not None and best > tol2:
            keep[index] = True
            stack.append((first, index))
            stack.append((index, last))
    return [p for p, k in zip(points, keep) if k]
