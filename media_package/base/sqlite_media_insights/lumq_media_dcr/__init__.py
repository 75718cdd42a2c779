from .ingest import *
from .db import *
from .error import *
from .insights import *
from .ingest import *
from .relevant_users import *
from .overlap import *
from .retarget import *
from .logger import *
from .config import *
from . import insights_pandas, timing
