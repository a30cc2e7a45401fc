#!/usr/bin/python3
"""Prints the layer effects psd_tools reads from each layer of a PSD file, one
effect a line: layer name|effect class|enabled|key=value;..."""
import sys

from psd_tools import PSDImage


def main():
    psd = PSDImage.open(sys.argv[1])
    for layer in psd.descendants():
        for effect in layer.effects:
            values = []
            for name in ("opacity", "angle", "distance", "size", "blend_mode", "position", "fill_type"):
                try:
                    value = getattr(effect, name)
                except Exception:
                    continue
                if value is None:
                    continue
                if hasattr(value, "name"):
                    value = value.name
                values.append("%s=%s" % (name, value))
            gradient = getattr(effect, "gradient", None)
            if gradient is not None:
                try:
                    stops = gradient.get(b"Clrs")
                    values.append("stops=%d" % len(stops))
                    values.append("midpoint=%s" % int(stops[0].get(b"Mdpn")))
                    transparency = gradient.get(b"Trns")[0].get(b"Opct")
                    values.append("stop_opacity=%s%s" % (float(transparency), transparency.unit.name))
                except Exception as error:
                    values.append("gradient_error=%s" % error)
            print("|".join([layer.name, type(effect).__name__, "1" if effect.enabled else "0", ";".join(values)]))


if __name__ == "__main__":
    main()
