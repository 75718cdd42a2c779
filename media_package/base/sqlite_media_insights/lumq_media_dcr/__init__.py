from .db import *
from .error import *
from .insights import *
from .logger import *
from .config import *
from . import timing
