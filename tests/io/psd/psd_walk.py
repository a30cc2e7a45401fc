"""The layer order the PSD tests compare in: psd_tools' tree walked with
members bottom first, each group's members before the group."""


def leaves(group):
    """The non-group layers below a group or document, bottom first."""
    for layer in group:  # psd_tools lists members bottom first
        if layer.is_group():
            yield from leaves(layer)
        else:
            yield layer
